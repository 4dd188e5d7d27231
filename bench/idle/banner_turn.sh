#!/usr/bin/env bash
# The banner's turn alone (bench_banner_turn, see banner_turn.cpp): the main thread's CPU time, the
# window's repaints and the banner's widget paints per turn, on a real X display of its own (Xvfb),
# at 375x667 and 320x480. BENCH_TURNS=<n> sets the turns; BENCH_FRAMES=<folder> also saves the
# frames of one turn as the display shows them (to look at, or to compare two builds pixel by pixel).
# Usage: bench/idle/banner_turn.sh [build-dir]   (build first: cmake --build build --target bench_banner_turn)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="$(realpath "${1:-build}")"
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 480x720x24 -nolisten tcp" "$BUILD/bench/idle/bench_banner_turn" 2>&1 |
  grep -E '^[0-9]+x[0-9]+:|^FAIL|Loc:'
