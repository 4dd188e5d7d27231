#!/usr/bin/env bash
# bench_waiting on a real X display of its own (Xvfb), as bench/idle measures the home tab.
# Each row runs as a program of its own (each takes a start and two minutes, well inside QtTest's
# limit for one test function); a row that fails shows why (its output), and the script fails.
# Usage: bench/waiting/run.sh [build-dir]   (build first: cmake --build build --target bench_waiting)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="$(realpath "${1:-build}")"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 480x720x24 -nolisten tcp" bash "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
unset QUIV_TIME_SCALE QUIV_NO_ANIMATIONS
STATUS=0
for row in commentList:idle commentList:waiting addressBook; do
  if OUT=$("$BUILD/bench/waiting/bench_waiting" "$row" 2>&1); then
    grep -E 'minute' <<<"$OUT" || { echo "$row: no figures"; STATUS=1; }
  else
    echo "$row failed (status $?):"
    grep -vE '^(PASS|QDEBUG|QINFO)' <<<"$OUT" | tail -n 40
    STATUS=1
  fi
done
exit "$STATUS"
