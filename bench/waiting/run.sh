#!/usr/bin/env bash
# bench_waiting on a real X display of its own (Xvfb), as bench/idle measures the home tab: each
# row a run of its own; a row that fails shows why (bench/qtest_rows.sh).
# Usage: bench/waiting/run.sh [build-dir]   (build first: cmake --build build --target bench_waiting)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="$(realpath "${1:-build}")"
exec bash bench/qtest_rows.sh "$BUILD/bench/waiting/bench_waiting" 'minute' commentList:idle commentList:waiting addressBook
