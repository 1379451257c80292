#!/usr/bin/env bash
# Builds the Debian package from the tree's files (tracked, and new ones git
# does not ignore) in a scratch copy, so that nothing is written beside the
# tree or into debian/; copies the .deb to dist/ and runs lintian on it.
#   deb.sh [BUILD_DIR]     (default build-deb)
# DEB_BUILD_OPTIONS passes through (nocheck skips the tests).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
work=$root/${1:-build-deb}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
bash scripts/install-deps.sh deb
# Whatever debian/control asks for that the lists above do not hold.
if ! dpkg-checkbuilddeps debian/control 2>/dev/null; then
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq --no-install-recommends "$root"
fi

version=$(dpkg-parsechangelog -S Version)
src=$work/zelkova-$version
rm -rf "$work"
mkdir -p "$src"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf - | tar -C "$src" -xf -

start=$SECONDS
(cd "$src" && dpkg-buildpackage -us -uc -b -J"$(nproc)")
echo "deb.sh: dpkg-buildpackage took $((SECONDS - start)) s"

arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=zelkova_${version}_$arch.deb
mkdir -p dist
rm -f dist/zelkova_*.deb
cp "$work/$deb" dist/
echo "deb.sh: dist/$deb, $(stat -c %s "dist/$deb") bytes," \
  "$(dpkg-deb -f "dist/$deb" Installed-Size) KiB installed"

# Errors fail the build; warnings and notes are printed.
lintian --fail-on error --display-info --tag-display-limit 0 "dist/$deb"

# What the package holds: every part in its place, and no file that names
# the directory it was built in or the tree it came from.
files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
dpkg-deb -x "dist/$deb" "$files"
id=org.zelkova.Zelkova
bad=0
for f in usr/bin/zelkova usr/bin/zelkova-lookup usr/bin/zelkova-dbc \
         usr/share/zelkova/86.dat usr/share/zelkova/86mobile.bin \
         usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/icons/hicolor/64x64/apps/$id.png \
         usr/share/man/man1/zelkova.1.gz usr/share/man/man1/zelkova-lookup.1.gz \
         usr/share/man/man1/zelkova-dbc.1.gz usr/share/doc/zelkova/copyright; do
  [ -f "$files/$f" ] || { echo "deb.sh: the package lacks /$f" >&2; bad=1; }
done
ls "$files"/usr/share/zelkova/skins/*.cfg >/dev/null 2>&1 || { echo "deb.sh: the package has no skins" >&2; bad=1; }
if grep -rlF -e "$work" -e "$root" "$files"; then
  echo "deb.sh: the files above name the build directory $work or the tree $root" >&2
  bad=1
fi
desktop-file-validate "$files/usr/share/applications/$id.desktop" || bad=1
appstreamcli validate --no-net "$files/usr/share/metainfo/$id.metainfo.xml" || bad=1
[ $bad -eq 0 ] && echo "deb.sh: $(dpkg-deb -c "dist/$deb" | grep -vc '/$') files, all in place, no build path"
exit $bad
