#!/usr/bin/env bash
# Runs the window end-to-end test again and again while dd writes 6 GiB at a time to the disk
# that holds the test's work folder, restarting dd whenever it finishes, and reports how many
# runs passed. By hand only: it takes minutes and loads the disk for everyone on the machine.
# Usage: tests/load/window_under_disk_load.sh [RUNS [TEST]], after ./test or a build: RUNS is 10
# by default, TEST the CTest name, window_end_to_end by default (any end-to-end test will do).
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-10}
test_name=${2:-window_end_to_end}
[ -f build/CTestTestfile.cmake ] || {
    echo "no build/ here: run ./test (or build the project) first" >&2
    exit 1
}

# The test makes its work folder with mktemp -d, so under TMPDIR: the load goes there too.
load=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-disk-load-XXXXXX")
logs=$(mktemp -d "$PWD/build/disk-load-logs-XXXXXX")
writer=
cleanup() {
    if [ -n "$writer" ]; then
        kill "$writer" 2>/dev/null || true
        wait "$writer" 2>/dev/null || true
    fi
    rm -rf "$load"
}
trap cleanup EXIT

free_mib=$(df -Pm "$load" | awk 'NR == 2 {print $4}')
[ "$free_mib" -ge 8192 ] || {
    echo "only $free_mib MiB free beside $load; the load needs 6 GiB and some room to spare" >&2
    exit 1
}
echo "Load: dd writing 6 GiB over and over to $load ($(df -P "$load" | awk 'NR == 2 {print $1}'))"
if [ "$(stat -c %d "$load")" != "$(stat -c %d build)" ]; then
    echo "note: build/ is on another file system than $load; the load reaches the work folder only"
fi

# A plain buffered write ended by fsync: the dirty pages pile up and writeback then holds the disk,
# which is what stalls other programs' reads and syncs. The loop ends dd with itself on SIGTERM.
(
    dd=
    trap 'kill "$dd" 2>/dev/null; exit 0' TERM
    while :; do
        dd if=/dev/zero of="$load/fill" bs=1M count=6144 conv=fsync status=none &
        dd=$!
        wait "$dd"
    done
) &
writer=$!
sleep 5 # let the dirty pages build up before the first run

passed=0
for run in $(seq "$runs"); do
    start=$SECONDS
    if ctest --test-dir build -R "^$test_name\$" --output-on-failure >"$logs/run-$run.log" 2>&1 &&
        grep -q '100% tests passed' "$logs/run-$run.log"; then
        passed=$((passed + 1))
        echo "run $run: passed in $((SECONDS - start)) s"
    else
        echo "run $run: FAILED after $((SECONDS - start)) s:"
        grep -E '^(FAILED|--)' "$logs/run-$run.log" | tail -n 3 | sed 's/^/    /'
    fi
done
echo "$passed of $runs runs of $test_name passed under disk load; logs in $logs"
[ "$passed" -eq "$runs" ]
