#!/usr/bin/env bash
# Plasma Mobile's dialer records calls, zelkova-lookup --call-log lists them
# with their places: the dialer's own daemons (modem-daemon follows
# ModemManager, kde-telephony-daemon keeps the history) run on a private
# session bus, the pretend ModemManager on a private system bus, and three
# calls come and go: one missed, one answered, one dialled.
#
# Usage: dialer_e2e_test.sh <fake ModemManager> <zelkova-lookup> <appdir>
set -u
fake=$1 lookup=$2 appdir=$3
libexec=/usr/lib/x86_64-linux-gnu/libexec
for program in "$libexec/modem-daemon" "$libexec/kde-telephony-daemon"; do
  [ -x "$program" ] ||
    { echo "FAIL $program is missing: scripts/install-deps.sh test installs plasma-dialer"; exit 1; }
done

tmp=$(mktemp -d)
pids=()
cleanup() {
  exec 4>&- 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL $*"
  for log in mm modem telephony shown; do echo "--- $log"; tail -n 20 "$tmp/$log.out"; done
  exit 1
}
# Waits up to 15 s until `cmd...` succeeds.
wait_for() {
  for _ in $(seq 150); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/.local/share XDG_CONFIG_HOME=$tmp/home/.config
export XDG_RUNTIME_DIR=$tmp/run TZ=CST-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

for bus in system session; do
  dbus-daemon --session --nofork --print-address=3 3>"$tmp/$bus.bus" >/dev/null 2>&1 &
  pids+=($!)
  wait_for test -s "$tmp/$bus.bus" || fail "dbus-daemon did not start"
done
export DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$tmp/system.bus")
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$tmp/session.bus")

# The dialer's daemon announces each call it has taken, and each change of
# its state it has seen, on the session bus. The next change waits for that,
# as a user answers only a call the phone shows: a state the daemon reads
# with a new call, not as a change, it never counts (a call answered before
# it was shown is logged as missed), and a call lasts from when the daemon
# saw it answered.
dbus-monitor --address "$DBUS_SESSION_BUS_ADDRESS" \
  "type='signal',interface='org.kde.telephony.CallUtils'" >"$tmp/shown.out" 2>&1 &
pids+=($!)
# NameLost is the monitor's own last word before it starts listening.
wait_for grep -q 'member=NameLost' "$tmp/shown.out" || fail "dbus-monitor did not start"
shown() { grep -c "member=$1\$" "$tmp/shown.out"; }
shown_more_than() { [ "$(shown "$1")" -gt "$2" ]; }

mkfifo "$tmp/mm.in"
"$fake" <"$tmp/mm.in" >"$tmp/mm.out" 2>&1 &
pids+=($!)
exec 4>"$tmp/mm.in"
wait_for grep -q '^ready' "$tmp/mm.out" || fail "the pretend ModemManager did not start"
answers() { grep -c '^ok\|^error' "$tmp/mm.out"; }
more_answers_than() { [ "$(answers)" -gt "$1" ]; }
mm() {
  local before
  before=$(answers)
  echo "$*" >&4
  wait_for more_answers_than "$before" || fail "'$*' got no answer"
  grep '^ok\|^error' "$tmp/mm.out" | tail -n1 | grep -q '^ok' || fail "'$*' refused"
}
# A command to the pretend ModemManager, then waits until the dialer has
# announced it: `seen callAdded ring N`, `seen callStateChanged state . S`.
seen() {
  local signal=$1 before
  shift
  before=$(shown "$signal")
  mm "$@"
  wait_for shown_more_than "$signal" "$before" || fail "the dialer never saw '$*'"
}

"$libexec/modem-daemon" >"$tmp/modem.out" 2>&1 &
pids+=($!)
"$libexec/kde-telephony-daemon" >"$tmp/telephony.out" 2>&1 &
pids+=($!)
wait_for grep -q 'GetManagedObjects' "$tmp/mm.out" || fail "modem-daemon never asked for modems"
mm modem
wait_for grep -q 'Modem/0 Introspect' "$tmp/mm.out" || fail "modem-daemon did not take the modem"
sleep 1

# The dialer deletes each call from the modem once it has ended.
history=$XDG_DATA_HOME/plasmaphonedialer/calls.sqlite
logged_at_least() { [ "$("$lookup" --appdir "$appdir" --call-log all 2>/dev/null | wc -l)" -ge "$1" ]; }
ended() {  # count: waits until the dialer has logged that many calls
  wait_for logged_at_least "$1" || fail "the dialer did not log call $1"
}
seen callAdded ring 13800138000
sleep 1
mm state . TERMINATED
ended 1
seen callAdded ring 075512345678
seen callStateChanged state . ACTIVE
sleep 2.5
mm state . TERMINATED
ended 2
seen callAdded dial 01012345678
seen callStateChanged state . RINGING_OUT
sleep 0.5
seen callStateChanged state . ACTIVE
sleep 1.5
mm state . TERMINATED
ended 3

[ -f "$history" ] || fail "no history at $history"
out=$("$lookup" --appdir "$appdir" --call-log all)
# NUMBER, END, DIRECTION AND PLACE, DURATION; the times are the run's own.
shape=$(printf '%s\n' "$out" | awk -F'\t' '{ print $1 "|" $3 }')
expected=$(printf '%s\n' "01012345678|拨出 $("$lookup" --appdir "$appdir" 01012345678)" \
  "075512345678|已接 $("$lookup" --appdir "$appdir" 075512345678)" \
  "13800138000|未接 $("$lookup" --appdir "$appdir" 13800138000)")
status=0
if [ "$shape" != "$expected" ]; then
  echo "FAIL the call log"
  echo "  expected: $expected"
  echo "  actual:   $out"
  status=1
fi
# The answered call lasted a few seconds, the missed one none.
answered=$(printf '%s\n' "$out" | awk -F'\t' '$1 == "075512345678" { print $4 }')
case "$answered" in 00:0[2-9]) ;; *) echo "FAIL answered call lasted '$answered'"; status=1 ;; esac
# The same file given by name reads the same.
by_name=$("$lookup" --appdir "$appdir" --history "$history" --call-log all)
[ "$by_name" = "$out" ] || { echo "FAIL --history gives '$by_name'"; status=1; }
[ "$status" = 0 ] && printf '%s\n' "$out"
exit $status
