#!/usr/bin/env bash
# A new user's first start, with nothing installed and no ZELKOVA_HOME: the
# program run from its build tree answers from the build's databases, and a
# copy whose databases are nowhere says so instead of answering nothing.
# Usage: fresh_home_test.sh <zelkova in the build tree> <installed data dir>
set -euo pipefail
zelkova=$1
installed=$2

. "$(dirname "$0")/../lib/x_session.sh"
# Nothing but a home: no ZELKOVA_HOME, no XDG folders named.
export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/run LC_ALL=C.UTF-8
unset ZELKOVA_HOME XDG_CONFIG_HOME XDG_DATA_HOME QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_SESSION_TYPE
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
start_xvfb

# The build tree's own binary.
start_app built "$zelkova"
save_result_area "$tmp/result-before.png"
xdotool type --delay 50 0755
wait_for result_changed || fail "the build-tree program answered nothing"
stop_app
! grep -q "cannot load" "$tmp/built.log" || fail "the build-tree program found no database"

# A copy outside the build tree, with no databases anywhere it looks.
if [ -e "$installed/86.dat" ]; then
  echo "SKIP: databases are installed in $installed; the missing-database half cannot run here"
  echo "PASS"
  exit 0
fi
mkdir -p "$tmp/bin"
cp "$zelkova" "$tmp/bin/zelkova"
# A home of its own: the first run saved the build database's path.
rm -rf "$HOME" && mkdir -p "$HOME"
start_app copy "$tmp/bin/zelkova"
stop_app
grep -q "cannot load the location database $HOME/.local/share/zelkova/86.dat" "$tmp/copy.log" ||
  fail "a missing database was not said"
echo "PASS"
