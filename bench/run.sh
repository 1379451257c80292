#!/usr/bin/env bash
# `make bench`: every benchmark of a build directory, then the command-line
# tool's streaming rate and memory, all on the shipped database.
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
appdir="$build/appdir"

echo "== locdb_bench (synthetic database)"
"$build/bench/locdb_bench" --benchmark_counters_tabular=true

if [ -x "$build/bench/peer_bench" ]; then
  echo "== peer_bench (shipped database vs libphonenumber vs binary search, 1,000,000 numbers)"
  results=$(mktemp)
  "$build/bench/peer_bench" "$appdir" "$root/data" --benchmark_counters_tabular=true \
    --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=json
  # The per-kind table: medians of five runs, all contenders in the same process,
  # their runs interleaved so that a change in the machine's load hits all
  # alike; CPU time, so that time spent waiting for a busy machine is not counted.
  python3 - "$results" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
medians = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}
# "miss" is no place and abroad together, the kind earlier runs reported.
kinds = ["mix", "mobile", "fixed-line", "no place", "abroad", "miss"]
peers = [("Zelkova", "Zelkova"), ("sorted table", "BinarySearchTable"),
         ("libphonenumber", "LibphonenumberGeocoder")]
def cell(name, i, field):
    r = medians.get(f"Lookup/{name}/{i}")
    return r[field] if r else float("nan")
print("CPU ns per lookup (median of 5)".ljust(32) + "".join(k.rjust(11) for k in kinds))
for label, name in peers:
    print(label.ljust(32) + "".join(f"{cell(name, i, 'cpu_time'):11.1f}" for i in range(6)))
ahead = [cell("BinarySearchTable", i, "cpu_time") / cell("Zelkova", i, "cpu_time") for i in range(6)]
print("sorted table / Zelkova".ljust(32) + "".join(f"{a:10.2f}x" for a in ahead))
print("answered (share of numbers)")
for label, name in peers:
    print(("  " + label).ljust(32) + "".join(f"{cell(name, i, 'answered'):11.3f}" for i in range(6)))
PY
  rm -f "$results"
fi

if [ -x "$build/bench/call_popup_bench" ] && [ -x "$build/src/app/zelkova" ]; then
  echo "== call_popup_bench (the program's caller popup: pretend ModemManager, its own Xvfb)"
  "$root/tests/lib/on_xvfb.sh" 480x640x24 "$build/bench/call_popup_bench" "$build/src/app/zelkova" "$appdir" 50 1000
fi

if [ -x "$build/bench/calllog_bench" ]; then
  echo "== calllog_bench (a 10,000-call GNOME Calls history on the shipped database; its own Xvfb)"
  history=$(mktemp -d)
  "$root/tests/lib/on_xvfb.sh" 480x640x24 env QT_QPA_PLATFORM=xcb \
    "$build/bench/calllog_bench" "$appdir" --history-out "$history/records.db" \
    --benchmark_counters_tabular=true
  python3 - "$build/tools/zelkova-lookup" "$appdir" "$history/records.db" <<'PY'
import subprocess, sys, time
lookup, appdir, history = sys.argv[1:4]
def run():
    start = time.perf_counter()
    subprocess.run([lookup, '--appdir', appdir, '--history', history, '--call-log', 'all'],
                   stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start
best = min(run() for _ in range(5))
print(f"zelkova-lookup --call-log all, 10,000 calls: {best * 1000:.0f} ms (best of 5)")
PY
  rm -rf "$history"
fi

if [ -x "$build/bench/hotkeys_bench" ]; then
  echo "== hotkeys_bench (the hotkey dialog's 25 capture keys grabbed and released; its own Xvfb)"
  "$root/tests/lib/on_xvfb.sh" 320x240x24 "$build/bench/hotkeys_bench" --benchmark_counters_tabular=true
fi

if [ -x "$build/bench/startup_stall_bench" ]; then
  echo "== startup_stall_bench (choosing the vibration backend while the feedback daemon hangs)"
  "$build/bench/startup_stall_bench" "$build/tests/platform/zelkova-fake-feedbackd" \
    --benchmark_counters_tabular=true
fi

echo "== zelkova-lookup streaming 1,000,000 numbers from standard input"
numbers=$(mktemp)
trap 'rm -f "$numbers"' EXIT
seq 13000000000 7919 $((13000000000 + 7919 * 999999)) > "$numbers"
python3 - "$build/tools/zelkova-lookup" "$appdir" "$numbers" <<'PY'
import resource, subprocess, sys, time
lookup, appdir, numbers = sys.argv[1:4]
def run(args, stdin):
    start = time.perf_counter()
    with open(stdin, 'rb') as f:
        subprocess.run([lookup, '--appdir', appdir] + args, stdin=f, stdout=subprocess.DEVNULL,
                       check=False)
    return time.perf_counter() - start
elapsed = min(run([], numbers) for _ in range(3))
print(f"zelkova-lookup: {1_000_000 / elapsed:,.0f} numbers/s ({elapsed:.2f} s for 1,000,000)")
PY

# The same 100,000 numbers of every kind on every run: a change that keeps
# the answers keeps these checksums.
echo "== answers to 100,000 mixed numbers (bench/mixed_numbers.py), md5 of first and all matches"
python3 "$root/bench/mixed_numbers.py" 100000 > "$numbers"
for mode in "" --all; do
  "$build/tools/zelkova-lookup" --appdir "$appdir" --user /dev/null $mode < "$numbers" | md5sum |
    sed "s/ .*/ ${mode:-first}/"
done
