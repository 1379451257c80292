# shellcheck shell=bash
# Sourced by the scripts that drive the real program on a private X server,
# after their `set -euo pipefail`. It gives each of them:
#   $tmp        a folder of its own, removed at exit together with the
#               program ($app_pid) and every process handed to `track`;
#   fail        says why, runs the script's `on_fail` if it has one, prints
#               every non-empty $tmp/*.log, and exits 1; an unchecked command
#               that fails does the same, naming itself;
#   use_private_home [appdir]
#               a home, configuration, data and runtime folder of its own
#               (and ZELKOVA_HOME, a copy of the build's application folder);
#   start_xvfb  an X server of its own, a phone-sized screen, in $DISPLAY;
#   wait_for / wait_briefly   bounded waits, so a fault fails instead of hanging;
#   start_app / stop_app      the program up with its main window focused, and
#               ended by SIGTERM as a desktop ends it, which must exit 0;
#   save_result_area, images_differ, images_same, result_changed
#               the main window's answer as pixels.

tmp=$(mktemp -d)
app_pid=
tracked_pids=()
track() { tracked_pids+=("$1"); }
x_session_cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  local pid
  for pid in "${tracked_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap x_session_cleanup EXIT

# A command that fails where nothing checks it ends the script (set -e): say
# which one, with the logs, so that no failure is silent.
x_session_error() {
  local status=$1 line=$2
  fail "line $line: '$BASH_COMMAND' exited $status"
}
set -E
trap 'x_session_error "$?" "$LINENO"' ERR

fail() {
  trap - ERR
  echo "FAIL: $*" >&2
  if declare -F on_fail >/dev/null; then on_fail >&2 || true; fi
  local log
  for log in "$tmp"/*.log; do
    [ -s "$log" ] && sed "s|^|$(basename "$log"): |" "$log" >&2
  done
  exit 1
}

use_private_home() {
  export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share
  export XDG_RUNTIME_DIR=$tmp/run LC_ALL=C.UTF-8
  # An X11 session, whatever the machine running the tests is in.
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_SESSION_TYPE
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  if [ $# -gt 0 ]; then
    export ZELKOVA_HOME=$tmp/app
    cp -r "$1" "$ZELKOVA_HOME"
  fi
}

# Waits (up to 10 s) until `cmd...` succeeds.
wait_for() {
  local _
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
# The same, up to 2 s.
wait_briefly() {
  local _
  for _ in $(seq 20); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# The server tells its display number through descriptor 3; the program
# starts only once a client is served there. (Its output is a .log, so a
# failure shows it.) -noreset: an X server resets when its last client leaves
# and drops whoever connected meanwhile, so the program, connecting just after
# the probe left, could be refused on a loaded machine ("could not connect to
# display"). start_xvfb [WIDTHxHEIGHT]: a phone-sized screen unless told.
start_xvfb() {
  exec 3>"$tmp/display"
  Xvfb -displayfd 3 -noreset -screen 0 "${1:-480x640}x24" -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  track $!
  exec 3>&-
  wait_for test -s "$tmp/display" || fail "Xvfb did not start"
  export DISPLAY=:$(head -n1 "$tmp/display")
  wait_for xprop -root || fail "Xvfb on $DISPLAY serves no client"
}

main_window() { xdotool search --onlyvisible --name '^Zelkova$' | head -n1; }
visible() { [ -n "$(main_window)" ]; }
hidden() { ! visible; }

# start_app <log name> <program> [arguments...]: its output goes to $tmp/<log name>.log.
start_app() {
  local log=$1
  shift
  "$@" >"$tmp/$log.log" 2>&1 &
  app_pid=$!
  wait_for visible || fail "$log: no visible main window"
  xdotool windowfocus --sync "$(main_window)"
}
stop_app() {
  kill -TERM "$app_pid"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=
  [ "$status" = 0 ] || fail "SIGTERM: exit status $status"
}

# The built-in skin's result rectangle of the main window, as an image file.
save_result_area() {
  local WINDOW X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
  import -window root -crop "200x45+$((X + 20))+$((Y + 55))" "$1"
}
# A comparison that fails (a policy, a missing file) counts as neither.
images_differ() {
  local pixels
  pixels=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  [[ "$pixels" =~ ^[0-9.e+]+$ ]] && [ "$pixels" != 0 ]
}
images_same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }
# True when the result area differs from $tmp/result-before.png.
result_changed() {
  save_result_area "$tmp/result-now.png"
  images_differ "$tmp/result-now.png" "$tmp/result-before.png"
}
