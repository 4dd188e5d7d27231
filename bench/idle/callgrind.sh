#!/usr/bin/env bash
# The home tab left alone, counted in instructions: Quiv runs under callgrind (valgrind) on a real
# X display of its own (Xvfb); once it has settled, the main thread's instructions over a window of
# seconds are counted and given per 5 s (one turn of the banner, all that runs at rest). A figure a
# busy machine does not change, unlike the CPU time of bench/idle/run.sh; it leaves out what the
# kernel and the display server do for each frame.
# Needs valgrind (apt-get install valgrind). The program is run from a copy without its debug
# sections, which this valgrind cannot read.
# Usage: bench/idle/callgrind.sh [build-dir] [seconds] [screen WxH]
# (build first: cmake --build build --target Quiv quiv-devserver)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="$(realpath "${1:-build}")"
SECONDS_IDLE="${2:-60}"
SCREEN="${3:-375x667}"
command -v valgrind >/dev/null || { echo "valgrind is not installed (apt-get install valgrind)" >&2; exit 2; }
. bench/idle/rest.sh "$0" "$@"
objcopy --strip-debug "$BUILD/app/Quiv" "$WORK/Quiv"
# A first start fills the home (launch cache, intro seen), the second is counted.
QUIV_HOME="$WORK/home" "$WORK/Quiv" --version-host "$HOST" --screen "$SCREEN" --screenshot "$WORK/warm.png" >/dev/null 2>&1 || true
QUIV_HOME="$WORK/home" valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$WORK/cg.%p" \
  "$WORK/Quiv" --version-host "$HOST" --screen "$SCREEN" >/dev/null 2>"$WORK/valgrind.log" &
QUIV=$!; PIDS+=("$QUIV")
id=""
for _ in $(seq 300); do
  id=$(xdotool search --pid "$QUIV" --onlyvisible 2>/dev/null | tail -1 || true)
  [ -n "$id" ] && break
  sleep 0.5
done
[ -n "$id" ] || { echo "no window" >&2; exit 1; }
# Slow under valgrind: the feed, its pictures and the start's trims settle first. No window
# manager: the window is given the input focus, so it is active and the banner turns.
sleep 60
xdotool windowfocus "$id" 2>/dev/null || true
sleep 15
callgrind_control -z "$QUIV" >/dev/null 2>&1
sleep "$SECONDS_IDLE"
callgrind_control -d rest "$QUIV" >/dev/null 2>&1
sleep 2
MAIN=$(ls "$WORK"/cg."$QUIV".*-01 2>/dev/null | tail -1)
[ -n "$MAIN" ] || { echo "no count of the main thread" >&2; exit 1; }
awk -v s="$SECONDS_IDLE" '/^summary:/ {printf "Quiv home    main thread %.2f M instructions per 5 s at rest (%d s counted)\n", $2 * 5 / s / 1e6, s}' "$MAIN"
