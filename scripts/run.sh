#!/usr/bin/env bash
# `make run`: starts Zelkova on the database built into the build tree.
set -euo pipefail
build=${1:-build}
appdir="$build/appdir"   # the build tree's application directory
if [ -x "$build/src/app/zelkova" ]; then
  export ZELKOVA_HOME="$appdir"
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    # An invisible window that never returns helps nobody, so only on request.
    if [ "${ZELKOVA_XVFB:-}" != 1 ]; then
      echo "make run: no display (DISPLAY and WAYLAND_DISPLAY are unset), so Zelkova's window cannot be shown." >&2
      echo "Run it in a desktop session or over 'ssh -X', or on a virtual X server with 'make run XVFB=1'." >&2
      echo "The lookup works without a window: $build/tools/zelkova-lookup --appdir $appdir 13912345678" >&2
      exit 1
    fi
    echo "Zelkova runs on a virtual X server (xvfb-run), so nothing shows here; Ctrl+C stops it." >&2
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
