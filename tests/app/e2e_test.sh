#!/usr/bin/env bash
# The real program on a private X server: type a number, see the answer drawn,
# hide the window, start again (the first window comes back, the second start
# ends with 0), then end the first with SIGTERM (settings saved, exit 0).
# Usage: e2e_test.sh <zelkova> <build appdir> <artefact folder>
set -euo pipefail
zelkova=$1
appdir=$2
artefacts=$3

. "$(dirname "$0")/../lib/x_session.sh"
use_private_home "$appdir"
mkdir -p "$artefacts"
start_xvfb

start_app first "$zelkova"
wid=$(main_window)
xprop -id "$wid" _NET_WM_NAME WM_NAME | tee "$tmp/title" | grep -q '"Zelkova"' ||
  fail "window title: $(cat "$tmp/title")"

# Type a Shenzhen area code; the place appears in the result area.
save_result_area "$tmp/result-before.png"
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
stop_app
[ -s "$XDG_CONFIG_HOME/zelkova/settings.reg" ] || fail "settings were not saved at exit"
echo "PASS"
