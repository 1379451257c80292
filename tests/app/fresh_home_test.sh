#!/usr/bin/env bash
# A new user's first start, with nothing installed and no ZELKOVA_HOME: the
# program run from its build tree answers from the build's databases, and a
# copy whose databases are nowhere says so instead of answering nothing.
# Usage: fresh_home_test.sh <zelkova in the build tree> <installed data dir>
set -euo pipefail
zelkova=$1
installed=$2

tmp=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/run LC_ALL=C.UTF-8
unset ZELKOVA_HOME XDG_CONFIG_HOME XDG_DATA_HOME QT_QPA_PLATFORM WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 480x640x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$tmp/display")

wait_for() {
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
visible() { xdotool search --onlyvisible --name '^Zelkova$'; }
stop() {
  kill -TERM "$app_pid"
  wait "$app_pid" || true
  app_pid=
}

# The build tree's own binary.
"$zelkova" >"$tmp/built.log" 2>&1 &
app_pid=$!
wait_for visible || { cat "$tmp/built.log" >&2; fail "no window"; }
wid=$(visible | head -n1)
xdotool windowfocus --sync "$wid"
eval "$(xdotool getwindowgeometry --shell "$wid")"
result_area="200x45+$((X + 20))+$((Y + 55))"
import -window root -crop "$result_area" "$tmp/before.png"
# True when the result area differs from before.png; a comparison that
# fails (a policy, a missing file) counts as no change, never as one.
result_changed() {
  import -window root -crop "$result_area" "$tmp/after.png"
  local pixels
  pixels=$(compare -metric AE "$tmp/after.png" "$tmp/before.png" null: 2>&1) || true
  [[ "$pixels" =~ ^[0-9.e+]+$ ]] && [ "$pixels" != 0 ]
}
xdotool type --delay 50 0755
wait_for result_changed || fail "the build-tree program answered nothing"
stop
! grep -q "cannot load" "$tmp/built.log" || fail "build-tree program: $(cat "$tmp/built.log")"

# A copy outside the build tree, with no databases anywhere it looks.
if [ -e "$installed/86.dat" ]; then
  echo "SKIP: databases are installed in $installed; the missing-database half cannot run here"
  echo "PASS"
  exit 0
fi
mkdir -p "$tmp/bin"
cp "$zelkova" "$tmp/bin/zelkova"
# A home of its own: the first run saved the build database's path.
rm -rf "$HOME" && mkdir -p "$HOME"
"$tmp/bin/zelkova" >"$tmp/copy.log" 2>&1 &
app_pid=$!
wait_for visible || { cat "$tmp/copy.log" >&2; fail "no window for the copy"; }
stop
grep -q "cannot load the location database $HOME/.local/share/zelkova/86.dat" "$tmp/copy.log" ||
  fail "a missing database was not said: $(cat "$tmp/copy.log")"
echo "PASS"
