#!/usr/bin/env bash
# `make try-call NUMBER=13912345678`: Zelkova gets a phone call without a
# modem. The program starts on a D-Bus of its own with a pretend
# ModemManager as the system bus; a modem appears, the number rings for a few
# seconds (the caller popup shows it and its place), then hangs up.
#
# Usage: try-call.sh <build dir> [number]
# Environment: RING_SECONDS (default 8); ANSWER=1 answers before hanging up;
# DIAL=1 makes it an outgoing call instead. Without a display it runs on a
# virtual X server and saves a screenshot of the ringing call.
set -euo pipefail
build=${1:-build}
number=${2:-13912345678}
ring_seconds=${RING_SECONDS:-8}
zelkova="$build/src/app/zelkova"
fake="$build/tests/fakes/fake_modem_manager/zelkova-fake-modem-manager"
for program in "$zelkova" "$fake"; do
  [ -x "$program" ] || { echo "try-call: $program is not built" >&2; exit 1; }
done
case "$number" in
  *[!0-9+*#]* | "") echo "try-call: '$number' is not a phone number" >&2; exit 1 ;;
esac

tmp=$(mktemp -d)
pids=()
cleanup() {
  exec 4>&- 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Waits up to 10 s until `cmd...` succeeds.
wait_for() {
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
# True when at least `count` lines of the pretend ModemManager's log match.
lines_at_least() { [ "$(grep -c "$1" "$tmp/mm.out" || true)" -ge "$2" ]; }

# A run of its own: settings, runtime folder (one instance per user) and the
# build tree's databases and skins. Your own settings stay untouched.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share
export XDG_RUNTIME_DIR=$tmp/run ZELKOVA_HOME=$build/appdir
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

screenshot=
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec 3>"$tmp/display"
  Xvfb -displayfd 3 -noreset -screen 0 480x640x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  pids+=($!)
  exec 3>&-
  wait_for test -s "$tmp/display" || { echo "try-call: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(head -n1 "$tmp/display")
  unset WAYLAND_DISPLAY
  screenshot=${SCREENSHOT:-$PWD/try-call.png}
fi

# The bus that plays the system bus, and the one that plays the session bus.
dbus-daemon --session --nofork --print-address=3 3>"$tmp/bus" >/dev/null 2>&1 &
pids+=($!)
wait_for test -s "$tmp/bus" || { echo "try-call: dbus-daemon did not start" >&2; exit 1; }
export DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$tmp/bus")
export DBUS_SESSION_BUS_ADDRESS=$DBUS_SYSTEM_BUS_ADDRESS

mkfifo "$tmp/mm.in"
"$fake" <"$tmp/mm.in" >"$tmp/mm.out" 2>&1 &
pids+=($!)
exec 4>"$tmp/mm.in"
wait_for grep -q '^ready' "$tmp/mm.out" || { cat "$tmp/mm.out" >&2; exit 1; }
# Sends one command and waits for its answer.
mm() {
  local before
  before=$(grep -c '^ok\|^error' "$tmp/mm.out" || true)
  echo "$*" >&4
  wait_for lines_at_least '^ok\|^error' $((before + 1))
  local answer
  answer=$(grep '^ok\|^error' "$tmp/mm.out" | tail -n1)
  case "$answer" in ok*) ;; *) echo "try-call: '$*': $answer" >&2; exit 1 ;; esac
}

"$zelkova" >"$tmp/zelkova.log" 2>&1 &
pids+=($!)
# Zelkova is listening once it has asked the pretend ModemManager for modems.
wait_for grep -q 'GetManagedObjects' "$tmp/mm.out" ||
  { cat "$tmp/zelkova.log" >&2; echo "try-call: Zelkova did not start following the lines" >&2; exit 1; }

mm modem
if [ "${DIAL:-}" = 1 ]; then
  echo "Dialling $number (its place goes into the active window's title, or a notification)."
  mm dial "$number"
  mm state . RINGING_OUT
  sleep 1
  mm state . ACTIVE
else
  echo "$number is ringing for $ring_seconds s; the caller popup shows its place."
  mm ring "$number"
fi
if [ -n "$screenshot" ]; then
  sleep 1
  if command -v import >/dev/null; then
    import -window root "$screenshot"
    echo "screenshot: $screenshot"
  else
    echo "(no screenshot: ImageMagick's import is not installed)"
  fi
fi
sleep "$ring_seconds"
[ "${ANSWER:-}" = 1 ] && [ "${DIAL:-}" != 1 ] && { mm state . ACTIVE; sleep 2; }
mm state . TERMINATED
mm delete .
echo "Call ended."
sleep 1
