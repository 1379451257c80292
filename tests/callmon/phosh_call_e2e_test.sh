#!/usr/bin/env bash
# The real program on a real phone shell: Phosh on phoc (nested in Xvfb, a
# 360x720 screen at scale 2), GNOME Calls on the pretend ModemManager, and
# Zelkova on Wayland, started hidden. For the unlocked and the locked phone:
# a ringing call puts the caller's number and place on the screen above GNOME
# Calls' call page (3 s and 9 s in, pixel for pixel as the popup draws them
# at scale 2), the page's answer and decline buttons look exactly as they do
# without the popup, and a click on the answer button reaches GNOME Calls and
# takes the popup away, as a tap on the popup does without reaching the
# page. No notification is posted while the popup shows.
# Usage: phosh_call_e2e_test.sh <zelkova> <fake modem manager> <zelkova-lookup>
#        <popup_snapshot> <build appdir> <artefact folder>
set -euo pipefail
zelkova=$1
fake=$2
lookup=$3
snapshot=$4
appdir=$5
artefacts=$6

. "$(dirname "$0")/../lib/x_session.sh"
for program in phoc /usr/libexec/phosh gnome-calls grim; do
  command -v "$program" >/dev/null ||
    fail "$program is missing (scripts/install-deps.sh test installs it)"
done
on_fail() {
  cp "$tmp"/*.png "$artefacts/" 2>/dev/null || true
  echo "--- pretend ModemManager:"
  cat "$tmp/mm.out" || true
}
lines_at_least() { [ "$(grep -c "$1" "$tmp/mm.out" || true)" -ge "$2" ]; }

use_private_home "$appdir"
mkdir -p "$XDG_CONFIG_HOME/zelkova" "$artefacts"
skin=$ZELKOVA_HOME/skins/Ribbon.cfg
printf '[Software\\Zelkova]\n"CallShow"=dword:00000001\n"StartHide"=dword:00000001\n"BubbleSkinName"="%s"\n' \
  "$skin" >"$XDG_CONFIG_HOME/zelkova/settings.reg"
number=13912345678
place=$("$lookup" --appdir "$ZELKOVA_HOME" "$number")
[ -n "$place" ] || fail "the shipped database has no place for $number"

# phoc's output is the whole X screen: 720x1440 pixels, 360x720 at scale 2.
start_xvfb 720x1440
printf '[output:X11-1]\nmode = 720x1440\nscale = 2\n' >"$tmp/phoc.ini"

for bus in system session; do
  dbus-daemon --session --nofork --print-address=3 3>"$tmp/$bus.bus" >/dev/null 2>&1 &
  track $!
  wait_for test -s "$tmp/$bus.bus" || fail "dbus-daemon ($bus) did not start"
done
export DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$tmp/system.bus")
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$tmp/session.bus")
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications'" \
  >"$tmp/notes" 2>&1 &
track $!

touch "$tmp/mm.out"
mkfifo "$tmp/mm.in"
"$fake" <"$tmp/mm.in" >>"$tmp/mm.out" 2>&1 &
track $!
exec 4>"$tmp/mm.in"
wait_for lines_at_least '^ready' 1 || fail "the pretend ModemManager did not start"
mm() {
  local before
  before=$(grep -c '^ok\|^error' "$tmp/mm.out" || true)
  echo "$*" >&4
  wait_for lines_at_least '^ok\|^error' $((before + 1)) || fail "no answer to '$*'"
  grep '^ok\|^error' "$tmp/mm.out" | tail -n1 | grep -q '^ok' || fail "'$*' was refused"
}
mm modem

# What a Phosh session gives its programs.
export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=Phosh:GNOME GSETTINGS_BACKEND=keyfile
export WAYLAND_DISPLAY=wayland-0 WLR_BACKENDS=x11 WLR_RENDERER=pixman
name_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}

# Where things are on the 720x1440 screenshots. The popup: below Phosh's
# 32-pixel bar by the skin's DialogTop (24), at its DialogLeft (0), with its
# number and place rectangles at scale 2. GNOME Calls' incoming-call page:
# its answer and decline buttons.
popup_top=$(((32 + 24) * 2))
number_rect=196x32+24+8
place_rect=448x34+24+42
at_popup() { echo "${1%+*}+$((${1##*+} + popup_top))"; }
buttons_rect=540x170+90+1040
answer_at="510 1125"
popup_at="120 $((popup_top + 40))"

crop() { convert "$1" -crop "$2" +repage "$3"; }
# same_in <rect in a> <a.png> <b.png> [rect in b]
same_in() {
  crop "$2" "$1" "$tmp/crop-a.png" && crop "$3" "${4:-$1}" "$tmp/crop-b.png" &&
    images_same "$tmp/crop-a.png" "$tmp/crop-b.png"
}
# The screenshot shows the number and the place exactly as the popup draws them.
shows_caller() {
  same_in "$(at_popup $number_rect)" "$1" "$tmp/reference.png" "$number_rect" &&
    same_in "$(at_popup $place_rect)" "$1" "$tmp/reference.png" "$place_rect"
}
shot() { grim "$tmp/$1.png"; }
# GNOME Calls' blue answer button is on screen.
call_page_up() {
  grim "$tmp/probe.png" &&
    [ "$(convert "$tmp/probe.png" -crop 1x1+560+1125 -format '%[fx:b>0.5 && r<0.3]' info:)" = 1 ]
}
shows_caller_now() { grim "$tmp/now.png" && shows_caller "$tmp/now.png"; }
# Takes the screenshot <name> until it no longer shows the caller: a loaded
# machine may take longer than the pause before it to hide the popup.
hidden_in_shot() { shot "$1" && ! shows_caller "$tmp/$1.png"; }
sleep_until() { # sleep_until <seconds since $1>
  local left=$(($2 - (SECONDS - $1)))
  [ "$left" -le 0 ] || sleep "$left"
}

# phone <-U|-L> <tag>: one phone session, unlocked or locked.
phone() {
  local mode=$1 tag=$2 asked rang call deleted
  phoc -C "$tmp/phoc.ini" -E "/usr/libexec/phosh $mode" >"$tmp/phoc-$tag.log" 2>&1 &
  local phoc_pid=$!
  wait_for test -S "$XDG_RUNTIME_DIR/wayland-0" || fail "phoc did not start"
  wait_for name_owned org.freedesktop.Notifications || fail "Phosh did not start"
  # The reference, drawn on the same display as the program draws.
  [ -s "$tmp/reference.png" ] ||
    "$snapshot" "$skin" "$number" "$place" "$tmp/reference.png" 2 >"$tmp/snapshot.log" 2>&1 ||
    fail "popup_snapshot failed"
  asked=$(grep -c 'GetManagedObjects' "$tmp/mm.out" || true)
  GDK_BACKEND=wayland gnome-calls -p mm >"$tmp/calls-$tag.log" 2>&1 &
  local calls_pid=$!
  wait_for lines_at_least GetManagedObjects $((asked + 1)) ||
    fail "GNOME Calls never asked for modems"
  "$zelkova" >"$tmp/zelkova-$tag.log" 2>&1 &
  app_pid=$!
  wait_for lines_at_least GetManagedObjects $((asked + 2)) || fail "Zelkova never asked for modems"
  sleep 1

  # 1. A call rings: the caller stays on screen over the call page, with the
  #    buttons exactly as they are without the popup; a tap hides the popup
  #    and does not reach the page.
  mm ring "$number"
  call=$(grep '^ok' "$tmp/mm.out" | tail -n1 | cut -d' ' -f2)
  rang=$SECONDS
  wait_for call_page_up || fail "$tag: GNOME Calls shows no incoming call"
  sleep_until "$rang" 3
  shot "$tag-3s"
  sleep_until "$rang" 9
  shot "$tag-9s"
  shows_caller "$tmp/$tag-3s.png" || fail "$tag, 3 s: the caller is not on screen"
  shows_caller "$tmp/$tag-9s.png" || fail "$tag, 9 s: the caller is not on screen"
  xdotool mousemove $popup_at click 1
  sleep 1
  wait_for hidden_in_shot "$tag-tapped" || fail "$tag: a tap did not hide the popup"
  call_page_up || fail "$tag: the tap on the popup reached GNOME Calls' page"
  same_in "$buttons_rect" "$tmp/$tag-3s.png" "$tmp/$tag-tapped.png" ||
    fail "$tag: something covers the answer and decline buttons at 3 s"
  same_in "$buttons_rect" "$tmp/$tag-9s.png" "$tmp/$tag-tapped.png" ||
    fail "$tag: something covers the answer and decline buttons at 9 s"
  # GNOME Calls deletes an ended call itself, as it does with ModemManager.
  deleted=$(grep -c ' DeleteCall$' "$tmp/mm.out" || true)
  mm state "$call" TERMINATED
  wait_for lines_at_least ' DeleteCall$' $((deleted + 1)) || fail "$tag: GNOME Calls kept the call"

  # 2. Another call: the answer button answers it and the popup goes.
  mm ring "$number"
  call=$(grep '^ok' "$tmp/mm.out" | tail -n1 | cut -d' ' -f2)
  wait_for shows_caller_now || fail "$tag: no popup for the second call"
  sleep 2
  xdotool mousemove $answer_at click 1
  wait_for grep -q "^acting $call Accept$" "$tmp/mm.out" ||
    fail "$tag: the answer button did not reach GNOME Calls"
  sleep 1
  wait_for hidden_in_shot "$tag-answered" || fail "$tag: the popup stayed after answering"
  mm state "$call" TERMINATED

  cp "$tmp/$tag"-*.png "$artefacts/"
  kill "$app_pid" "$calls_pid" "$phoc_pid" 2>/dev/null || true
  wait "$app_pid" "$calls_pid" "$phoc_pid" 2>/dev/null || true
  app_pid=
  wait_for test ! -e "$XDG_RUNTIME_DIR/wayland-0" || rm -f "$XDG_RUNTIME_DIR/wayland-0"
}

phone -U unlocked
phone -L locked
! grep -q 'string "Zelkova"' "$tmp/notes" || fail "a notification was posted while the popup showed"
echo "screenshots: $artefacts/{unlocked,locked}-{3s,9s,answered,tapped}.png"
