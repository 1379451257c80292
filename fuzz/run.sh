#!/usr/bin/env bash
# Runs the database fuzzer for a number of seconds, starting from seed files
# compiled from the sample database, and keeps any crashing input.
set -euo pipefail
fuzzer=$1 seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
corpus=${FUZZ_CORPUS:-$here/../build-fuzz/corpus}
mkdir -p "$corpus" "$here/../build-fuzz/crashes"
cp -n "$here"/seeds/* "$corpus"/ 2>/dev/null || true
"$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$here/../build-fuzz/crashes/" -print_final_stats=1 "$corpus"
