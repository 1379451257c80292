#!/usr/bin/env bash
# The add-data dialog in the real program on a private X server, by keyboard
# alone: F2, the menu to "增加数据", a prefix, length and description typed,
# "增加" (F1), "取消" (F2). The main window then answers the new prefix, and
# does so again after a restart; "user.dat" holds exactly the one record.
# Usage: add_data_e2e_test.sh <zelkova> <build appdir> <artefact folder>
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
fail() {
  echo "FAIL: $*" >&2
  for log in "$tmp"/run*.log; do [ -s "$log" ] && sed "s|^|$(basename "$log"): |" "$log" >&2; done
  exit 1
}

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share
export XDG_RUNTIME_DIR=$tmp/run ZELKOVA_HOME=$tmp/app LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$artefacts"
chmod 700 "$XDG_RUNTIME_DIR"
cp -r "$appdir" "$ZELKOVA_HOME"
rm -f "$ZELKOVA_HOME/user.dat"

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
main_window() { xdotool search --onlyvisible --name '^Zelkova$' | head -n1; }
add_dialog() { xdotool search --onlyvisible --name '^增加$' | head -n1; }
no_add_dialog() { [ -z "$(add_dialog)" ]; }
# The built-in skin's result rectangle of the main window, as a PNG on stdout.
result_area() {
  local wid X Y
  wid=$(main_window)
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  import -window root -crop "200x45+$((X + 20))+$((Y + 55))" png:-
}
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" != 0 ]; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }
start() {
  "$zelkova" >"$tmp/run$1.log" 2>&1 &
  app_pid=$!
  wait_for main_window || fail "run $1: no visible main window"
  xdotool windowfocus --sync "$(main_window)"
  sleep 0.3
}
stop() {
  kill -TERM "$app_pid"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=
  [ "$status" = 0 ] || fail "SIGTERM: exit status $status"
}
# Types the number into the main window's field and waits for its answer to
# settle; the field is cleared with F1 ("清除") first.
type_number() {
  xdotool key F1
  sleep 0.3
  xdotool type --delay 50 "$1"
  sleep 0.5
}

prefix=99999
# The one record "user.dat" must hold: the byte-order mark, CR LF, the entry.
{
  printf '\xff\xfe'
  printf '\r\n%s:11:%s' "$prefix" "泽科测试" | iconv -f UTF-8 -t UTF-16LE
} >"$tmp/expected.dat"

start 1
type_number "$prefix"
result_area >"$tmp/unknown.png"

# Menu "菜单" (F2): 最小化, 增加数据, ...
xdotool key F1
sleep 0.3
xdotool key F2
sleep 0.5
xdotool key Down Down Return
wait_for add_dialog || fail "增加数据 did not open the add-data dialog"
dialog=$(add_dialog)
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool type --delay 50 "$prefix"
xdotool key Tab
xdotool type --delay 50 11
xdotool key Tab
xdotool type --delay 80 "泽科测试"
sleep 0.3
import -window root "$artefacts/add-data-dialog.png"
xdotool key F1
wait_for cmp -s "$tmp/expected.dat" "$ZELKOVA_HOME/user.dat" ||
  fail "增加 did not store the record: $(od -c "$ZELKOVA_HOME/user.dat" 2>&1 | head -5)"
[ -n "$(add_dialog)" ] || fail "the dialog closed after 增加"
xdotool key F2
wait_for no_add_dialog || fail "取消 did not close the dialog"

xdotool windowfocus --sync "$(main_window)"
type_number "$prefix"
result_area >"$tmp/added.png"
import -window root "$artefacts/add-data-main-window.png"
differs "$tmp/unknown.png" "$tmp/added.png" || fail "the main window does not answer $prefix"
stop

start 2
type_number "$prefix"
result_area >"$tmp/restarted.png"
same "$tmp/added.png" "$tmp/restarted.png" ||
  fail "after a restart the main window answers $prefix differently"
stop
cmp -s "$tmp/expected.dat" "$ZELKOVA_HOME/user.dat" || fail "user.dat changed after the restart"
echo "screenshots: $artefacts/add-data-dialog.png $artefacts/add-data-main-window.png"
echo "PASS"
