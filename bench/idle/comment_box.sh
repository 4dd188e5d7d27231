#!/usr/bin/env bash
# The comment box left open (bench_comment_box, see comment_box.cpp) on a real X display of its own
# (Xvfb), on the article screen and on the 评论 list, each a run of its own. It fails (and shows
# why) when the box open at rest passes its line.
# Usage: bench/idle/comment_box.sh [build-dir]   (build first: cmake --build build --target bench_comment_box)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="$(realpath "${1:-build}")"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 480x720x24 -nolisten tcp" bash "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
unset QUIV_TIME_SCALE QUIV_NO_ANIMATIONS
STATUS=0
for fn in articleScreen commentList; do
  if OUT=$("$BUILD/bench/idle/bench_comment_box" "$fn" 2>&1); then
    grep -E '^(  |article|评论)' <<<"$OUT" | grep -vE '^ *(Loc:|QDEBUG|QWARN)' || true
  else
    echo "$fn failed (status $?):"
    grep -vE '^(PASS|QDEBUG|QINFO)' <<<"$OUT" | tail -n 40
    STATUS=1
  fi
done
exit "$STATUS"
