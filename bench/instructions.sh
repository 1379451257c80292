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
# Whole names: a pattern ending in '*' also matches a lambda defined inside the
# lookup, and counting would stop while it runs.
view='std::basic_string_view<char16_t, std::char_traits<char16_t> >'
string='std::__cxx11::basic_string<char16_t, std::char_traits<char16_t>, std::allocator<char16_t> >'
for mode in first all; do
  if [ "$mode" = first ]; then
    calls="zelkova::locdb::LocationDatabase::LookupFirst($view, $string&) const"
    flags=()
  else
    calls="zelkova::locdb::LocationDatabase::LookupAll($view, zelkova::locdb::MatchList&) const"
    flags=(--all)
  fi
  valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect="$calls" \
    "$build/tools/zelkova-lookup" --appdir "$build/appdir" --user /dev/null "${flags[@]}" \
    < "$work/numbers" > /dev/null 2> "$work/log"
  collected=$(sed -n 's/.*Collected : //p' "$work/log" | tr -d ,)
  echo "$mode match: $((collected / count)) instructions per lookup ($count numbers)"
done
