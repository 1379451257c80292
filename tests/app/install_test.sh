#!/usr/bin/env bash
# `make install` into a scratch prefix: the program, the tools, the
# databases, the skins, the icons and a valid desktop entry and metainfo.
set -euo pipefail
build=$1
id=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
missing=0
for f in bin/zelkova bin/zelkova-lookup bin/zelkova-dbc \
         share/zelkova/86.dat share/zelkova/86mobile.bin \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg; do
  [ -e "$prefix/$f" ] || { echo "missing: $f" >&2; missing=1; }
done
for size in 16 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x${size}" ] ||
    { echo "missing or not ${size}x${size}: $png" >&2; missing=1; }
done
ls "$prefix"/share/zelkova/skins/*.cfg >/dev/null 2>&1 || { echo "missing: skins" >&2; missing=1; }
for cfg in "$prefix"/share/zelkova/skins/*.cfg; do
  [ -e "${cfg%.cfg}.bmp" ] || { echo "skin without picture: $cfg" >&2; missing=1; }
done
[ -x "$prefix/bin/zelkova" ] || { echo "bin/zelkova is not executable" >&2; missing=1; }
desktop-file-validate "$prefix/share/applications/$id.desktop"
grep -qx 'X-Purism-FormFactor=Workstation;Mobile;' "$prefix/share/applications/$id.desktop" ||
  { echo "no phone form factor in the desktop entry" >&2; missing=1; }
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null ||
  { appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >&2; missing=1; }
exit $missing
