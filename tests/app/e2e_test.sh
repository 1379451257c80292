#!/usr/bin/env bash
# The real program on a private X server: type a number, see the answer drawn,
# hide the window, start again (the first window comes back, the second start
# ends with 0), then end the first with SIGTERM (settings saved, exit 0).
# Usage: e2e_test.sh <zelkova> <build appdir> <artefact folder>
set -euo pipefail
zelkova=$1
appdir=$2
artefacts=$3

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

# A home of our own: settings, data, the single-instance socket.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share
export XDG_RUNTIME_DIR=$tmp/run ZELKOVA_HOME=$tmp/app LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$artefacts"
chmod 700 "$XDG_RUNTIME_DIR"
cp -r "$appdir" "$ZELKOVA_HOME"

# Our own X server; it tells us its display number.
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 480x640x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$tmp/display")

# Waits (up to 10 s) until `cmd...` succeeds.
wait_for() {
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
visible() { xdotool search --onlyvisible --name '^Zelkova$'; }
hidden() { ! visible; }

"$zelkova" >"$tmp/first.log" 2>&1 &
app_pid=$!
wait_for visible || { cat "$tmp/first.log" >&2; fail "no visible window titled Zelkova"; }
wid=$(visible | head -n1)
xprop -id "$wid" _NET_WM_NAME WM_NAME | tee "$tmp/title" | grep -q '"Zelkova"' ||
  fail "window title: $(cat "$tmp/title")"

# Type a Shenzhen area code; the place appears in the result area.
xdotool windowfocus --sync "$wid"
eval "$(xdotool getwindowgeometry --shell "$wid")"
result_area="200x45+$((X + 20))+$((Y + 55))"  # the built-in skin's result rectangle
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
wait_for result_changed || fail "typing 0755 drew nothing"
import -window root "$artefacts/e2e-main-window.png"
echo "screenshot: $artefacts/e2e-main-window.png"

# Hide it through its menu: F2 opens "菜单", the first item is "最小化".
xdotool key F2
sleep 0.5
xdotool key Down Return
wait_for hidden || fail "最小化 did not hide the window"

# A second start brings the hidden window back and ends with 0.
set +e
"$zelkova" >"$tmp/second.log" 2>&1
second=$?
set -e
[ "$second" = 0 ] || fail "second start exited $second"
wait_for visible || fail "second start did not show the first window"
kill -0 "$app_pid" || fail "the first instance ended"

# SIGTERM ends the run the usual way: settings saved, exit 0.
kill -TERM "$app_pid"
set +e
wait "$app_pid"
status=$?
set -e
app_pid=
[ "$status" = 0 ] || fail "SIGTERM: exit status $status"
[ -s "$XDG_CONFIG_HOME/zelkova/settings.reg" ] || fail "settings were not saved at exit"
echo "PASS"
