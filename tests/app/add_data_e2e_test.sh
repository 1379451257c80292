#!/usr/bin/env bash
# The add-data dialog in the real program on a private X server, by keyboard
# alone: F2, the menu to "增加数据", a prefix, length and description typed,
# "增加" (F1), "取消" (F2). The main window then answers the new prefix, and
# does so again after a restart; "user.dat" holds exactly the one record.
# Usage: add_data_e2e_test.sh <zelkova> <build appdir> <artefact folder>
# With "-" for the appdir the program finds its folder as an installed copy
# does: $XDG_DATA_HOME/zelkova, filled from the read-only system folder.
set -euo pipefail
zelkova=$1
appdir=$2
artefacts=$3

. "$(dirname "$0")/../lib/x_session.sh"
if [ "$appdir" = - ]; then
  use_private_home
  data=$XDG_DATA_HOME/zelkova
else
  use_private_home "$appdir"
  data=$ZELKOVA_HOME
fi
mkdir -p "$artefacts"
rm -f "$data/user.dat"
start_xvfb

add_dialog() { xdotool search --onlyvisible --name '^增加$' | head -n1; }
no_add_dialog() { [ -z "$(add_dialog)" ]; }
start() {
  start_app "run$1" "$zelkova"
  sleep 0.3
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
# Letters on the keyboard's own keys: xdotool types a character the keymap
# lacks (a Chinese one) through a key it borrows and gives back at once, and
# on a busy machine the program now and then reads the key after it was given
# back and drops the character. Chinese descriptions are the dialog tests'.
description="Zelkova test"
# The one record "user.dat" must hold: the byte-order mark, CR LF, the entry.
{
  printf '\xff\xfe'
  printf '\r\n%s:11:%s' "$prefix" "$description" | iconv -f UTF-8 -t UTF-16LE
} >"$tmp/expected.dat"

start 1
type_number "$prefix"
save_result_area "$tmp/unknown.png"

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
xdotool type --delay 50 "$description"
sleep 0.3
import -window root "$artefacts/add-data-dialog.png"
xdotool key F1
wait_for cmp -s "$tmp/expected.dat" "$data/user.dat" ||
  fail "增加 did not store the record: $(od -c "$data/user.dat" 2>&1 | head -5)"
[ -n "$(add_dialog)" ] || fail "the dialog closed after 增加"
xdotool key F2
wait_for no_add_dialog || fail "取消 did not close the dialog"

xdotool windowfocus --sync "$(main_window)"
type_number "$prefix"
save_result_area "$tmp/added.png"
import -window root "$artefacts/add-data-main-window.png"
images_differ "$tmp/unknown.png" "$tmp/added.png" || fail "the main window does not answer $prefix"
stop_app

start 2
type_number "$prefix"
save_result_area "$tmp/restarted.png"
images_same "$tmp/added.png" "$tmp/restarted.png" ||
  fail "after a restart the main window answers $prefix differently"
stop_app
cmp -s "$tmp/expected.dat" "$data/user.dat" || fail "user.dat changed after the restart"
echo "screenshots: $artefacts/add-data-dialog.png $artefacts/add-data-main-window.png"
echo "PASS"
