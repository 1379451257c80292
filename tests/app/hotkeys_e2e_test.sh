#!/usr/bin/env bash
# A bound key in the real program on a private X server: volume-up bound to
# "还原对话框" (117 -> 40046) in the settings file; with another X client
# active, the key hides the main window and a second press shows it again.
# Then "热键" from the menu opens the mapping dialog (screenshot kept), "完成"
# closes it, and the binding is still in the settings file at exit.
# Usage: hotkeys_e2e_test.sh <zelkova> <build appdir> <artefact folder>
set -euo pipefail
zelkova=$1
appdir=$2
artefacts=$3

. "$(dirname "$0")/../lib/x_session.sh"
use_private_home "$appdir"
mkdir -p "$XDG_CONFIG_HOME/zelkova" "$artefacts"
settings=$XDG_CONFIG_HOME/zelkova/settings.reg
cat >"$settings" <<'EOF'
[Software\Zelkova\Key]
"KeyCode0"=dword:00000075
"KeyCmd0"=dword:00009c6e
EOF

start_xvfb
# The key must be on this server's keyboard, for the grab and for xdotool.
# (Through a file: piped into `grep -q`, which stops reading at the first
# match, the long keymap ends xkbcomp with SIGPIPE now and then, and
# pipefail takes that for a missing key.)
xkbcomp -xkb "$DISPLAY" "$tmp/keymap.xkb" 2>/dev/null || fail "cannot read the X server's keymap"
grep -q XF86AudioRaiseVolume "$tmp/keymap.xkb" ||
  fail "the X server's keyboard has no XF86AudioRaiseVolume"

other_window() { xdotool search --onlyvisible --name '^other client$' | head -n1; }
mapping_dialog() { xdotool search --onlyvisible --name '^映射$' | head -n1; }
no_mapping_dialog() { [ -z "$(mapping_dialog)" ]; }

start_app run "$zelkova"

# Another program comes to the front: the main window gives way and takes
# the bound key from the desktop.
xmessage -name "other client" -title "other client" "other client" &
track $!
wait_for other_window || fail "the other X client has no window"
xdotool windowfocus --sync "$(other_window)"

# The main window takes the key as it notices it lost the focus; until then
# a press goes to the other client. Press until the window hides (each try
# waits long enough that a caught press is never followed by a second).
hid=
for _ in $(seq 20); do
  xdotool key XF86AudioRaiseVolume
  if wait_briefly hidden; then hid=1; break; fi
done
[ -n "$hid" ] || fail "the bound key did not hide the main window"
kill -0 "$app_pid" || fail "the program ended"

xdotool key XF86AudioRaiseVolume
wait_for visible || fail "a second press did not show the main window again"

# "热键" through the menu: F2, then the fourth item (separators are skipped).
xdotool windowfocus --sync "$(main_window)"
xdotool key F2
sleep 0.5
xdotool key Down Down Down Down Return
wait_for mapping_dialog || fail "热键 did not open the mapping dialog"
sleep 0.3
import -window root "$artefacts/hotkeys-mapping-dialog.png"
echo "screenshot: $artefacts/hotkeys-mapping-dialog.png"
xdotool key F1
wait_for no_mapping_dialog || fail "完成 did not close the mapping dialog"

stop_app
grep -q '"KeyCode0"=dword:00000075' "$settings" || fail "binding lost: $(cat "$settings")"
grep -q '"KeyCmd0"=dword:00009c6e' "$settings" || fail "binding lost: $(cat "$settings")"
echo "PASS"
