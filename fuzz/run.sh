#!/usr/bin/env bash
# Runs the database fuzzer for a number of seconds, starting from the seed
# files, and keeps any crashing input. The fuzzer's chatter goes to a log;
# only its summary, or the crash, is shown.
set -uo pipefail
fuzzer=$1 seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
out=$(dirname "$fuzzer")
corpus=${FUZZ_CORPUS:-$out/corpus}
mkdir -p "$corpus" "$out/crashes"
cp -n "$here"/seeds/* "$corpus"/ 2>/dev/null || true
log="$out/fuzz.log"
"$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/crashes/" -print_final_stats=1 "$corpus" > "$log" 2>&1
status=$?
if [ $status -ne 0 ]; then
  tail -n 60 "$log"
  echo "fuzzer failed (status $status); the input is in $out/crashes/" >&2
  exit $status
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log"
