#!/usr/bin/env bash
# Runs one fuzzer for a number of seconds, starting from its seed files
# (fuzz/seeds/<fuzzer>/), and keeps any crashing input. The fuzzer's chatter
# goes to a log beside it; only its summary, or the crash, is shown.
#   run.sh <fuzzer binary> [seconds] [more libFuzzer options]
set -uo pipefail
fuzzer=$1 seconds=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$fuzzer")
out=$(dirname "$fuzzer")
corpus=${FUZZ_CORPUS:-$out/corpus/$name}
crashes="$out/crashes/$name"
mkdir -p "$corpus" "$crashes"
cp -n "$here/seeds/$name"/* "$corpus"/ 2>/dev/null || true
log="$out/$name.log"
"$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$crashes/" -print_final_stats=1 "$@" "$corpus" > "$log" 2>&1
status=$?
if [ $status -ne 0 ]; then
  tail -n 60 "$log"
  # A CI log keeps only its last lines, where a long stack pushes out the
  # reason: the complaint and the input that raised it are repeated last.
  echo "== why $name stopped:"
  grep -m 5 -E "^$name: |ERROR: |runtime error: |differs from|^SUMMARY: " "$log"
  newest=$(ls -t "$crashes" 2>/dev/null | head -n 1)
  if [ -n "$newest" ]; then
    echo "== its input ($(wc -c < "$crashes/$newest") bytes, control bytes shown by cat -v):"
    head -c 2048 "$crashes/$newest" | cat -v
    echo
  fi
  echo "$name failed (status $status); the input is in $crashes/" >&2
  exit $status
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log"
grep -E '^#[0-9]+.*(DONE|pulse)' "$log" | tail -n 1
