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
    echo "Zelkova runs on a virtual X server (Xvfb), so nothing shows here; Ctrl+C stops it." >&2
    tmp=$(mktemp -d)
    xvfb=
    trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
    # In a session of its own, so that Ctrl+C reaches only Zelkova, which then
    # quits the usual way (settings saved) while its X server is still there.
    setsid Xvfb -displayfd 3 -noreset -screen 0 480x800x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
    [ -s "$tmp/display" ] || { echo "make run: Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
    DISPLAY=:$(head -n1 "$tmp/display") "$build/src/app/zelkova"
    exit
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
