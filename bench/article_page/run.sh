#!/usr/bin/env bash
# Article page against a bare QWebEngineView program, on a real X display (Xvfb), the two
# run alternately in one run: first page of a process (from the launch to the page's first
# painted frame once loaded) and later pages (from the tap to that frame), resident memory
# with one page open, and Quiv's longest UI-thread block (an event-loop trace: every event
# delivery timed, and a probe thread's posted call every 2 ms timed until it runs); both
# programs "tap" once their window has painted its first frame; the UI thread's own CPU time from
# the tap to that frame (later pages); then Quiv's start-up on X
# (first frame, resident memory with the tabs and no web page), and an older build's with QUIV_BEFORE.
# Usage: bench/article_page/run.sh [build-dir] [runs]   (QUIV_BEFORE=<older Quiv> to compare)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${1:-build}"
RUNS="${2:-5}"
. bench/article_page/pages.sh "$@"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

median() { sort -n | awk '{a[NR]=$1} END {if (NR==0) print 0; else if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

# The first page counts from the launch (BENCH_LAUNCH_NS, the wall clock just before the
# program starts), later pages from the tap; each figure is the page's first painted frame.
for i in $(seq "$RUNS"); do
  env "${BARE_ENV[@]}" HOME="$WORK/bare$i" BENCH_LAUNCH_NS="$(date +%s%N)" \
    "$BUILD/bench/article_page/bench_article_bare" $PAGES 2>/dev/null >> "$WORK/bare.txt"
  BENCH_LAUNCH_NS="$(date +%s%N)" "$BUILD/bench/article_page/bench_article_quiv" "$BASE" $PAGES 2>/dev/null >> "$WORK/quiv.txt"
done
pick() { awk -v k="$2" -v f="$3" '$1==k && (f=="" || $2==f) {print $(NF-1)}' "$1"; }
bare1=$(pick "$WORK/bare.txt" page 1 | median); quiv1=$(pick "$WORK/quiv.txt" page 1 | median)
bareN=$( (pick "$WORK/bare.txt" page 2; pick "$WORK/bare.txt" page 3) | median)
quivN=$( (pick "$WORK/quiv.txt" page 2; pick "$WORK/quiv.txt" page 3) | median)
bareM=$(pick "$WORK/bare.txt" resident "" | median); quivM=$(pick "$WORK/quiv.txt" resident "" | median)
quivB1=$(pick "$WORK/quiv.txt" longest-block 1 | median)
quivBN=$( (pick "$WORK/quiv.txt" longest-block 2; pick "$WORK/quiv.txt" longest-block 3) | median)
quivL1=$(pick "$WORK/quiv.txt" longest-turn 1 | median); bareL1=$(pick "$WORK/bare.txt" longest-turn 1 | median)
bareC=$( (pick "$WORK/bare.txt" ui-cpu 2; pick "$WORK/bare.txt" ui-cpu 3) | median)
quivC=$( (pick "$WORK/quiv.txt" ui-cpu 2; pick "$WORK/quiv.txt" ui-cpu 3) | median)
quivLN=$( (pick "$WORK/quiv.txt" longest-turn 2; pick "$WORK/quiv.txt" longest-turn 3) | median)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "article page, medians of $RUNS runs (Quiv / bare QWebEngineView):"
printf "  first page  %7.1f / %7.1f ms  ratio %s (goal <= 1.30)\n" "$quiv1" "$bare1" "$(ratio "$quiv1" "$bare1")"
printf "  later pages %7.1f / %7.1f ms  ratio %s (goal <= 1.20)\n" "$quivN" "$bareN" "$(ratio "$quivN" "$bareN")"
printf "  resident    %7.1f / %7.1f MB  ratio %s (goal <= 1.20)\n" "$quivM" "$bareM" "$(ratio "$quivM" "$bareM")"
# The UI thread's own CPU time from the tap to the frame: what each program ran there, which other
# programs on a busy machine change little (the wall-clock figures above hold their time too).
printf "  later pages' UI-thread CPU %5.1f / %5.1f ms\n" "$quivC" "$bareC"
printf "  Quiv's longest UI-thread block from the tap to the page's first frame (goal <= 50 ms):\n"
printf "    longest event delivery: first page %.1f ms, later %.1f ms\n" "$quivB1" "$quivBN"
printf "    longest wait of a posted event: first page %.1f ms (bare program %.1f ms), later %.1f ms\n" \
  "$quivL1" "$bareL1" "$quivLN"

quiv_start() {
  local bin=$1 label=$2 out
  : > "$WORK/start.txt"
  for i in $(seq "$RUNS"); do
    out=$(QUIV_HOME="$WORK/home-$label" "$bin" --version-host "$BASE" --startup-trace --screenshot "$WORK/shot.png" 2>/dev/null || true)
    awk '/ first frame$/ {f=$1} /^resident memory:/ {m=$3} END {print f, m}' <<<"$out" >> "$WORK/start.txt"
  done
  printf "  %-18s first frame %6.1f ms  resident %6.1f MB (after the tabs, no web page)\n" "$label" \
    "$(awk '{print $1}' "$WORK/start.txt" | median)" "$(awk '{print $2}' "$WORK/start.txt" | median)"
}
echo "Quiv start-up on X (medians):"
quiv_start "$BUILD/app/Quiv" "Quiv"
if [ -n "${QUIV_BEFORE:-}" ]; then quiv_start "$QUIV_BEFORE" "Quiv before"; fi
