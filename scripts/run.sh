#!/usr/bin/env bash
# `make run`: starts Zelkova on the database built into the build tree.
set -euo pipefail
build=${1:-build}
appdir="$build/appdir"   # the build tree's application directory
if [ -x "$build/src/app/zelkova" ]; then
  export ZELKOVA_HOME="$appdir"
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting Zelkova on a virtual X server (xvfb-run)." >&2
    exec xvfb-run -a "$build/src/app/zelkova"
  fi
  exec "$build/src/app/zelkova"
fi
# Without the window program: answer a few example numbers.
lookup="$build/tools/zelkova-lookup"
echo "Zelkova lookups in $appdir:"
for n in 13912345678 17712345678 +8613912345678 17951013912345678 01012345678 075512345678 \
         110101199001011234; do
  printf '%-20s %s\n' "$n" "$("$lookup" --appdir "$appdir" "$n")"
done
