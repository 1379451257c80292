#!/usr/bin/env bash
# The real program on a private X server over a GNOME Calls history: "菜单" →
# "通话记录" opens the call log with its coloured rows; a call recorded while
# it is open appears; the Talk key (F3) hands the selected number to the
# desktop's tel: handler; "关闭" (F1) closes it.
# Usage: call_log_e2e_test.sh <zelkova> <build appdir> <artefact folder>
set -euo pipefail
zelkova=$1
appdir=$2
artefacts=$3

. "$(dirname "$0")/../lib/x_session.sh"
use_private_home "$appdir"
export TZ=CST-8
unset BROWSER DEFAULT_BROWSER
mkdir -p "$XDG_DATA_HOME/calls" "$XDG_DATA_HOME/applications" "$artefacts"

# The desktop's tel: handler: writes down the URI it was given.
cat >"$tmp/dialler" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>"$tmp/dialled"
EOF
chmod +x "$tmp/dialler"
cat >"$XDG_DATA_HOME/applications/test-dialler.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Test dialler
Exec=$tmp/dialler %u
MimeType=x-scheme-handler/tel;
EOF
printf '[Default Applications]\nx-scheme-handler/tel=test-dialler.desktop\n' \
  >"$XDG_CONFIG_HOME/mimeapps.list"

# A history as GNOME Calls keeps it: WAL mode, its table, three calls.
history=$XDG_DATA_HOME/calls/records.db
python3 - "$history" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript("""
PRAGMA journal_mode = WAL;
CREATE TABLE _gom_version (version INTEGER);
CREATE TABLE  'calls' ('id' INTEGER PRIMARY KEY AUTOINCREMENT,'target' TEXT,'inbound' INTEGER,
  'start' BLOB,'answered' BLOB,'end' BLOB);
ALTER TABLE  'calls'  ADD COLUMN 'protocol' TEXT;
INSERT INTO _gom_version (version) VALUES (1), (2);
""")
rows = [("13912345678", 1, "2024-05-01T01:00:00Z", None, "2024-05-01T01:00:20Z"),
        ("(0755) 1234-5678", 1, "2024-05-01T02:00:00.5Z", "2024-05-01T02:00:05Z",
         "2024-05-01T02:07:10.5Z"),
        ("01012345678", 0, "2024-05-01T03:00:00Z", "2024-05-01T03:00:04Z",
         "2024-05-01T04:05:00Z")]
db.executemany("INSERT INTO calls (target, inbound, start, answered, \"end\", protocol) "
               "VALUES (?, ?, ?, ?, ?, 'tel')", rows)
db.commit()
db.close()
PY

start_xvfb

call_log() { xdotool search --onlyvisible --name '^通话记录$'; }
no_call_log() { ! call_log; }
# Pixels of one colour in the call log window; fails unless it gets a count.
count_colour() {
  local id n
  id=$(call_log | head -n1)
  [ -n "$id" ] || return 1
  import -window "$id" "$tmp/shot.png" || return 1
  n=$(convert "$tmp/shot.png" -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%[fx:round(mean*w*h)]' info:) || return 1
  [[ $n =~ ^[0-9]+$ ]] || return 1
  echo "$n"
}
has_colour() {
  local n
  n=$(count_colour "$1") && [ "$n" -gt 0 ]
}

start_app app "$zelkova"

# "菜单" (F2), then its seventh entry, "通话记录".
xdotool key F2
sleep 0.5
xdotool key Down Down Down Down Down Down Return
wait_for call_log || fail "通话记录 did not open the call log"
wait_for has_colour '#FFFF7A' || fail "no received call on light yellow"
import -window root "$artefacts/call-log.png"
echo "screenshot: $artefacts/call-log.png"
# The newest call, dialled, is selected: drawn in the highlight colours, not light blue.
blue=$(count_colour '#B4C8FA') || fail "cannot count the window's pixels"
[ "$blue" = 0 ] || fail "the selected dialled call is not highlighted"
yellow_before=$(count_colour '#FFFF7A') || fail "cannot count the window's pixels"

# GNOME Calls records an answered call while the window is open.
python3 - "$history" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT INTO calls (target, inbound, start, answered, \"end\", protocol) VALUES "
           "('13800138000', 1, '2024-05-01T05:00:00Z', '2024-05-01T05:00:03Z', "
           "'2024-05-01T05:00:30Z', 'tel')")
db.commit()
db.close()
PY
grew() {
  local n
  n=$(count_colour '#FFFF7A') && [ "$n" -gt "$yellow_before" ]
}
wait_for grew || fail "the new call did not appear"
import -window root "$artefacts/call-log-grown.png"

# The selection stayed on the dialled call; one down is (0755) 1234-5678.
xdotool key Down
wait_for has_colour '#B4C8FA' || fail "the dialled call is not light blue once left"
xdotool key F3
wait_for test -s "$tmp/dialled" || fail "the Talk key dialled nothing"
[ "$(cat "$tmp/dialled")" = "tel:%280755%29%201234-5678" ] ||
  fail "dialled $(cat "$tmp/dialled")"

# Back does nothing; "关闭" (F1) closes the call log and leaves the main window.
xdotool key Escape
sleep 0.3
call_log >/dev/null || fail "Back closed the call log"
xdotool key F1
wait_for no_call_log || fail "关闭 did not close the call log"
main_window >/dev/null || fail "the main window went away"
kill -0 "$app_pid" || fail "the program ended"
echo "call log end to end: ok"
