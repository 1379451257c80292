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

tmp=$(mktemp -d)
xvfb_pid=
app_pid=
other_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -s "$tmp/run.log" ] && sed 's|^|run.log: |' "$tmp/run.log" >&2
  exit 1
}

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share
export XDG_RUNTIME_DIR=$tmp/run ZELKOVA_HOME=$tmp/app LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_CONFIG_HOME/zelkova" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$artefacts"
chmod 700 "$XDG_RUNTIME_DIR"
cp -r "$appdir" "$ZELKOVA_HOME"
settings=$XDG_CONFIG_HOME/zelkova/settings.reg
cat >"$settings" <<'EOF'
[Software\Zelkova\Key]
"KeyCode0"=dword:00000075
"KeyCmd0"=dword:00009c6e
EOF

exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 480x640x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$tmp/display")
# The key must be on this server's keyboard, for the grab and for xdotool.
xkbcomp "$DISPLAY" - 2>/dev/null | grep -q XF86AudioRaiseVolume ||
  fail "the X server's keyboard has no XF86AudioRaiseVolume"

# Waits (up to 10 s) until `cmd...` succeeds.
wait_for() {
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
# The same, up to 2 s.
wait_briefly() {
  for _ in $(seq 20); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
main_window() { xdotool search --onlyvisible --name '^Zelkova$' | head -n1; }
visible() { [ -n "$(main_window)" ]; }
hidden() { ! visible; }
other_window() { xdotool search --onlyvisible --name '^other client$' | head -n1; }
mapping_dialog() { xdotool search --onlyvisible --name '^映射$' | head -n1; }
no_mapping_dialog() { [ -z "$(mapping_dialog)" ]; }

"$zelkova" >"$tmp/run.log" 2>&1 &
app_pid=$!
wait_for visible || fail "no visible main window"
xdotool windowfocus --sync "$(main_window)"

# Another program comes to the front: the main window gives way and takes
# the bound key from the desktop.
xmessage -name "other client" -title "other client" "other client" &
other_pid=$!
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

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" = 0 ] || fail "SIGTERM: exit status $status"
grep -q '"KeyCode0"=dword:00000075' "$settings" || fail "binding lost: $(cat "$settings")"
grep -q '"KeyCmd0"=dword:00009c6e' "$settings" || fail "binding lost: $(cat "$settings")"
echo "PASS"
