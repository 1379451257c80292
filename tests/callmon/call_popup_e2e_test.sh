#!/usr/bin/env bash
# The real program on its own X server, with the pretend ModemManager on a
# D-Bus of its own playing the system bus: the modem appears after the start;
# a ringing call maps the caller popup with the number and its place (pixel
# for pixel as the popup draws them), answering unmaps it; a number that
# comes late fills the popup in; an outgoing call's place goes to a
# notification (no window manager here, so no title to set); ModemManager
# stopping or dying ends the call, and its return is followed. Calls that
# overlap keep their own popups: a waiting caller's stays when the active
# call ends; of two ringing calls on two modems the newest is shown and the
# other comes back when it gives up. A key on the popup hides it. The log
# categories tell what happened.
# The program only ever watches.
# Usage: call_popup_e2e_test.sh <zelkova> <fake modem manager> <zelkova-lookup>
#        <popup_snapshot> <build appdir> <artefact folder>
set -euo pipefail
zelkova=$1
fake=$2
lookup=$3
snapshot=$4
appdir=$5
artefacts=$6

. "$(dirname "$0")/../lib/x_session.sh"
on_fail() {
  cp "$tmp"/shot-*.png "$tmp"/ref-*.png "$artefacts/" 2>/dev/null || true
  echo "--- Zelkova's visible windows:"
  local id
  for id in $(timeout 5 xdotool search --onlyvisible --class zelkova 2>/dev/null || true); do
    echo "$id $(timeout 5 xdotool getwindowgeometry "$id" 2>&1 | tr '\n' ' ')"
  done
  echo "--- pretend ModemManager:"
  cat "$tmp/mm.out" || true
  echo "--- Zelkova:"
  cat "$tmp/zelkova.log" || true
}
# What the program does takes a moment, but a loaded machine may take far
# longer: waits are generous, yet bounded (30 s), and so are the X clients.
wait_long() {
  local deadline=$((SECONDS + 30))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
# True when at least `count` lines of the pretend ModemManager's log match.
lines_at_least() { [ "$(grep -c "$1" "$tmp/mm.out" || true)" -ge "$2" ]; }

use_private_home "$appdir"
mkdir -p "$XDG_CONFIG_HOME/zelkova" "$artefacts"
skin=$ZELKOVA_HOME/skins/Ribbon.cfg
# Hidden at start, so the popup is the one window to look at; a skin that
# draws both the number and the place.
cat >"$XDG_CONFIG_HOME/zelkova/settings.reg" <<EOF
[Software\\Zelkova]
"CallShow"=dword:00000001
"StartHide"=dword:00000001
"BubbleSkinName"="$skin"
EOF

start_xvfb

dbus-daemon --session --nofork --print-address=3 3>"$tmp/bus" >/dev/null 2>&1 &
track $!
wait_for test -s "$tmp/bus" || fail "dbus-daemon did not start"
export DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$tmp/bus")
export DBUS_SESSION_BUS_ADDRESS=$DBUS_SYSTEM_BUS_ADDRESS
# Notifications go to nobody here; the bus monitor sees them asked for.
dbus-monitor --address "$DBUS_SESSION_BUS_ADDRESS" \
  "type='method_call',interface='org.freedesktop.Notifications'" >"$tmp/notes" 2>&1 &
track $!

# The pretend ModemManager reads its commands from a pipe (descriptor 4);
# every one started writes to the same log.
touch "$tmp/mm.out"
mm_runs=0
mm_pid=
start_mm() {
  mm_runs=$((mm_runs + 1))
  mkfifo "$tmp/mm$mm_runs.in"
  "$fake" <"$tmp/mm$mm_runs.in" >>"$tmp/mm.out" 2>&1 &
  mm_pid=$!
  track "$mm_pid"
  exec 4>"$tmp/mm$mm_runs.in"
  wait_long lines_at_least '^ready' "$mm_runs" ||
    fail "the pretend ModemManager did not start"
}
start_mm
answers() { grep -c '^ok\|^error' "$tmp/mm.out" || true; }
mm() {
  local before
  before=$(answers)
  echo "$*" >&4
  wait_long lines_at_least '^ok\|^error' $((before + 1)) || fail "no answer to '$*'"
  grep '^ok\|^error' "$tmp/mm.out" | tail -n1 | grep -q '^ok' || fail "'$*' was refused"
}

# The path of the modem or call the last command made.
made() { grep '^ok /' "$tmp/mm.out" | tail -n1 | cut -d' ' -f2; }
# Zelkova has seen at least `count` calls go.
calls_gone() { [ "$(grep -c 'call [0-9]* gone' "$tmp/zelkova.log" || true)" -ge "$1" ]; }
# `call` ends; returns once Zelkova has seen it go.
hang_up() {
  local gone
  gone=$(grep -c 'call [0-9]* gone' "$tmp/zelkova.log" || true)
  mm state "$1" TERMINATED
  mm delete "$1"
  wait_long calls_gone $((gone + 1)) || fail "Zelkova did not see $1 go"
}

# The popup is the program's visible 240x40 window (the Ribbon skin's size);
# while there is none, false (a search that finds nothing is no error).
popup() {
  local id ids geometry WINDOW X Y WIDTH HEIGHT SCREEN
  ids=$(timeout 5 xdotool search --onlyvisible --class zelkova 2>/dev/null || true)
  for id in $ids; do
    # (It may be gone already.)
    geometry=$(timeout 5 xdotool getwindowgeometry --shell "$id" 2>/dev/null || true)
    [ -n "$geometry" ] || continue
    eval "$geometry"
    if [ "$WIDTH" = 240 ] && [ "$HEIGHT" = 40 ]; then
      timeout 5 xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' &&
        { echo "$id"; return 0; }
    fi
  done
  return 1
}
no_popup() { ! popup; }
# The popup shows `number` and `place` exactly as the popup draws them: its
# number and place rectangles match a reference drawing.
shows() {
  local id=$1 number=$2 place=$3 tag=$4
  # Without a window, import would wait for a click on one.
  [ -n "$id" ] || return 1
  [ -s "$tmp/ref-$tag.png" ] || "$snapshot" "$skin" "$number" "$place" "$tmp/ref-$tag.png"
  timeout 20 import -window "$id" "$tmp/shot-$tag.png" 2>/dev/null || return 1
  # (ImageMagick's policy refuses /dev/fd, so the crops go through files.)
  for rect in 98x16+12+4 224x17+12+21; do
    convert "$tmp/shot-$tag.png" -crop "$rect" +repage "$tmp/a.png"
    convert "$tmp/ref-$tag.png" -crop "$rect" +repage "$tmp/b.png"
    images_same "$tmp/a.png" "$tmp/b.png" || return 1
  done
}
# The popup, found afresh at each try, shows `number` and `place`.
popup_shows() {
  local id
  id=$(popup) || return 1
  shows "$id" "$@"
}

number=13912345678
place=$("$lookup" --appdir "$ZELKOVA_HOME" "$number")
[ -n "$place" ] || fail "the shipped database has no place for $number"
echo "expecting $number -> $place"

QT_LOGGING_RULES='zelkova.*=true' "$zelkova" >"$tmp/zelkova.log" 2>&1 &
app_pid=$!
wait_long grep -q 'GetManagedObjects' "$tmp/mm.out" || fail "Zelkova never asked for modems"

# 1. A modem appears after the start; a call rings with its number.
mm modem
mm call . in RINGING_IN "$number"
wait_long popup || fail "no popup mapped for a ringing call"
wait_long popup_shows "$number" "$place" ringing || fail "the popup does not show $number / $place"
cp "$tmp/shot-ringing.png" "$artefacts/e2e-call-popup.png"
echo "screenshot: $artefacts/e2e-call-popup.png"
mm state . ACTIVE
wait_long no_popup || fail "answering did not unmap the popup"
mm state . TERMINATED
mm delete .

# 2. The network tells the number only after the call rings.
mm call . in RINGING_IN
wait_long popup || fail "no popup for a ringing call without a number yet"
mm number . "$number"
wait_long popup_shows "$number" "$place" late || fail "the late number did not fill the popup in"
mm state . TERMINATED
wait_long no_popup || fail "the end of an unanswered call did not unmap the popup"
mm delete .

# A caller from abroad: zelkova-lookup names the country, the popup puts
# 境外来电 before it.
abroad_number=+442079460000
abroad_place=$("$lookup" --appdir "$ZELKOVA_HOME" "$abroad_number")
[ "$abroad_place" = 英国 ] || fail "zelkova-lookup answers $abroad_number with '$abroad_place'"
mm call . in RINGING_IN "$abroad_number"
wait_long popup || fail "no popup for a call from abroad"
wait_long popup_shows "$abroad_number" "境外来电 $abroad_place" abroad ||
  fail "the popup does not show $abroad_number / 境外来电 $abroad_place"
cp "$tmp/shot-abroad.png" "$artefacts/e2e-call-popup-abroad.png"
mm state . TERMINATED
wait_long no_popup || fail "the end of the call from abroad did not unmap the popup"
mm delete .

# 3. An outgoing call: its place goes to the active window's title, and
# without a window manager to a notification instead.
operator_number=075512345678
operator_place=$("$lookup" --appdir "$ZELKOVA_HOME" "$operator_number")
mm dial "$operator_number"
wait_for grep -q "string \"$operator_place\"" "$tmp/notes" ||
  fail "no notification with $operator_place for the outgoing call"
grep -q "string \"$operator_number\"" "$tmp/notes" || fail "the notification lacks the number"
popup >/dev/null && fail "an outgoing call showed the caller popup"
mm state . ACTIVE
mm state . TERMINATED
mm delete .

# 4. ModemManager goes away during a call, and comes back.
mm call . in RINGING_IN "$number"
wait_long popup || fail "no popup before ModemManager stopped"
mm stop
wait_long no_popup || fail "the popup stayed after ModemManager went away"
mm start
mm modem
mm call . in RINGING_IN "$number"
wait_long popup || fail "the returning ModemManager's call showed no popup"
mm state . TERMINATED
wait_long no_popup || fail "the popup stayed after the end of the call"

# 5. ModemManager dies during a call; a new one (another owner of the bus
# name) comes up later.
mm call . in RINGING_IN "$number"
wait_long popup || fail "no popup before ModemManager died"
kill -KILL "$mm_pid"
wait_long no_popup || fail "the popup stayed after ModemManager died"
discoveries=$(grep -c 'GetManagedObjects' "$tmp/mm.out")
start_mm
wait_long lines_at_least 'GetManagedObjects' $((discoveries + 1)) ||
  fail "Zelkova did not look for modems at the new ModemManager"
mm modem
mm ring "$number"
wait_long popup || fail "the new ModemManager's call showed no popup"
mm state . TERMINATED
wait_long no_popup || fail "the popup stayed after the last call"

# 6. A call waits while another is answered; the answered one ends.
mm call . in RINGING_IN "$number"
active=$(made)
wait_long popup || fail "no popup for the first call"
mm state "$active" ACTIVE
wait_long no_popup || fail "answering did not unmap the popup"
mm call . in WAITING "$operator_number"
waiting=$(made)
wait_long popup_shows "$operator_number" "$operator_place" waiting ||
  fail "the waiting call's popup does not show $operator_number / $operator_place"
hang_up "$active"
popup_shows "$operator_number" "$operator_place" waiting ||
  fail "the end of the active call took the waiting caller's popup"
hang_up "$waiting"
wait_long no_popup || fail "the popup stayed after the waiting call ended"

# 7. Two modems, each ringing; the newer caller gives up.
mm modem
modem_a=$(made)
mm modem
modem_b=$(made)
mm call "$modem_a" in RINGING_IN "$number"
first=$(made)
wait_long popup_shows "$number" "$place" ringing || fail "no popup for the first modem's call"
mm call "$modem_b" in RINGING_IN "$operator_number"
second=$(made)
wait_long popup_shows "$operator_number" "$operator_place" waiting ||
  fail "the newer ringing call is not the one shown"
hang_up "$second"
wait_long popup_shows "$number" "$place" ringing ||
  fail "the first caller's popup did not come back when the second gave up"
hang_up "$first"
wait_long no_popup || fail "the popup stayed after both calls ended"

# 8. The user hides a ringing caller's popup with a key; the call goes on
# ringing until it ends.
mm call . in RINGING_IN "$number"
ringing=$(made)
wait_long popup || fail "no popup for the call to dismiss"
timeout 10 xdotool windowfocus --sync "$(popup)" || fail "the popup cannot take the keyboard"
xdotool key Escape
wait_long no_popup || fail "a key on the popup did not hide it"
hang_up "$ringing"
popup >/dev/null && fail "the popup came back when the dismissed call ended"

# What a user asking "why no popup?" gets to read.
for said in 'modem found' 'call [0-9]* state RINGING_IN' "$number" 'popup shown for call' \
  'popup hidden for call [0-9]* because the call was answered' \
  'popup hidden because the user dismissed it'; do
  grep -q "$said" "$tmp/zelkova.log" || fail "the log does not tell '$said'"
done

grep -q '^acting' "$tmp/mm.out" && fail "Zelkova acted on a call: $(grep '^acting' "$tmp/mm.out")"
kill -0 "$app_pid" || fail "Zelkova ended during the calls"
stop_app
echo "PASS"
