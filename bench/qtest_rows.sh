#!/usr/bin/env bash
# Runs a QtTest bench program on a real X display of its own (Xvfb), each function (or
# function:row) named as a run of its own, so each stays well inside QtTest's limit for one test
# function. It prints the lines of each run's output that match the figures' pattern; a run that
# fails shows its output instead, and the script then ends with status 1.
# Usage: bench/qtest_rows.sh program figures-pattern function[:row]...
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 480x720x24 -nolisten tcp" bash "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
unset QUIV_TIME_SCALE QUIV_NO_ANIMATIONS
PROGRAM=$1 FIGURES=$2
shift 2
STATUS=0
for run in "$@"; do
  if OUT=$("$PROGRAM" "$run" 2>&1); then
    grep -E "$FIGURES" <<<"$OUT" || { echo "$run: no figures"; STATUS=1; }
  else
    echo "$run failed (status $?):"
    grep -vE '^(PASS|QDEBUG|QINFO|  \* )' <<<"$OUT" | tail -n 40
    STATUS=1
  fi
done
exit "$STATUS"
