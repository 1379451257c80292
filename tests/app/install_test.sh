#!/usr/bin/env bash
# `make install` into a scratch prefix: the program, the tools, the
# databases, the skins, the icon and a valid desktop entry.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
missing=0
for f in bin/zelkova bin/zelkova-lookup bin/zelkova-dbc \
         share/zelkova/86.dat share/zelkova/86mobile.bin \
         share/applications/zelkova.desktop share/icons/hicolor/64x64/apps/zelkova.png; do
  [ -e "$prefix/$f" ] || { echo "missing: $f" >&2; missing=1; }
done
ls "$prefix"/share/zelkova/skins/*.cfg >/dev/null 2>&1 || { echo "missing: skins" >&2; missing=1; }
for cfg in "$prefix"/share/zelkova/skins/*.cfg; do
  [ -e "${cfg%.cfg}.bmp" ] || { echo "skin without picture: $cfg" >&2; missing=1; }
done
[ -x "$prefix/bin/zelkova" ] || { echo "bin/zelkova is not executable" >&2; missing=1; }
desktop-file-validate "$prefix/share/applications/zelkova.desktop"
exit $missing
