#!/usr/bin/env bash
# The comment box left open (bench_comment_box, see comment_box.cpp) on a real X display of its own
# (Xvfb), on the article screen and on the 评论 list, each a run of its own. It fails (and shows
# why) when the box open at rest passes its line (bench/qtest_rows.sh).
# Usage: bench/idle/comment_box.sh [build-dir]   (build first: cmake --build build --target bench_comment_box)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="$(realpath "${1:-build}")"
exec bash bench/qtest_rows.sh "$BUILD/bench/idle/bench_comment_box" '^(  |article|评论)' articleScreen commentList
