#!/usr/bin/env bash
# bench_waiting on a real X display of its own (Xvfb), as bench/idle measures the home tab.
# Usage: bench/waiting/run.sh [build-dir]   (build first: cmake --build build --target bench_waiting)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="$(realpath "${1:-build}")"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 480x720x24 -nolisten tcp" bash "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
unset QUIV_TIME_SCALE QUIV_NO_ANIMATIONS
"$BUILD/bench/waiting/bench_waiting" -silent 2>/dev/null | grep -E 'minute|FAIL'
