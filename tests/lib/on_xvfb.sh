#!/usr/bin/env bash
# on_xvfb.sh WIDTHxHEIGHTxDEPTH PROGRAM [ARGUMENTS...]
# Runs PROGRAM on an X server of its own and exits with its status. The
# server picks a free display itself (-displayfd), so tests started at the
# same moment never reach for the same one, as two `xvfb-run -a` can; it
# does not reset when a client leaves (-noreset), so a helper such as
# xdotool connecting after another has left is never dropped.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: on_xvfb.sh WIDTHxHEIGHTxDEPTH PROGRAM [ARGUMENTS...]" >&2; exit 2; }
screen=$1
shift
dir=$(mktemp -d)
Xvfb -displayfd 3 -noreset -screen 0 "$screen" -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$dir"' EXIT
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if ! [ -s "$dir/display" ]; then
  echo "on_xvfb.sh: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
status=0
DISPLAY=:$(head -n1 "$dir/display") "$@" || status=$?
exit "$status"
