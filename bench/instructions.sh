#!/usr/bin/env bash
# Instructions per lookup, counted by callgrind: repeatable where wall-clock
# times on a shared machine are not. Runs zelkova-lookup over the fixed mix of
# bench/mixed_numbers.py and counts only inside the engine's lookup calls.
#   bench/instructions.sh [BUILD] [COUNT]   (defaults: build, 30000)
set -euo pipefail
build=${1:-build}
count=${2:-30000}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/mixed_numbers.py" "$count" > "$work/numbers"
for mode in first all; do
  if [ "$mode" = first ]; then
    calls='zelkova::locdb::LocationDatabase::LookupFirst(*'
    flags=()
  else
    calls='zelkova::locdb::LocationDatabase::LookupAll(*'
    flags=(--all)
  fi
  valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect="$calls" \
    "$build/tools/zelkova-lookup" --appdir "$build/appdir" --user /dev/null "${flags[@]}" \
    < "$work/numbers" > /dev/null 2> "$work/log"
  collected=$(sed -n 's/.*Collected : //p' "$work/log" | tr -d ,)
  echo "$mode match: $((collected / count)) instructions per lookup ($count numbers)"
done
