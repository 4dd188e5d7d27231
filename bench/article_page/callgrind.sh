#!/usr/bin/env bash
# The later article pages counted in instructions, which a busy machine does not change: both programs
# of run.sh (bench_article_quiv and the bare QWebEngineView program) under callgrind (valgrind) on an X
# display of their own, each loading the same three pages; from the tap to the page's first painted frame
# of pages 2 and 3 (the programs turn the count on and off themselves), the UI thread's instructions per
# page, split into the window's repaints and the rest.
# Needs valgrind (apt-get install valgrind). The programs run from copies without their debug sections,
# which this valgrind cannot read. BENCH_CALLGRIND_KEEP=<folder> keeps the counts (callgrind_annotate).
# Usage: bench/article_page/callgrind.sh [build-dir]
# (build first: cmake --build build --target quiv-devserver bench_article_quiv bench_article_bare)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="$(realpath "${1:-build}")"
command -v valgrind >/dev/null || { echo "valgrind is not installed (apt-get install valgrind)" >&2; exit 2; }
. bench/article_page/pages.sh "$@"
# The copy is outside the build tree: it is told where the build's web engine module is.
export QUIV_WEBENGINE_MODULE="$BUILD/Platform/libQuivWebEngine.so"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) (instructions do not depend on it)"
count() {
  local label=$1 program=$2; shift 2
  objcopy --strip-debug "$program" "$WORK/$label"
  env "${BARE_ENV[@]}" HOME="$WORK/home-$label" valgrind --tool=callgrind --collect-atstart=no --separate-threads=yes \
    --callgrind-out-file="$WORK/cg-$label.%p" "$WORK/$label" "$@" >"$WORK/$label.txt" 2>"$WORK/$label.valgrind" || true
  grep -q '^page 3 ' "$WORK/$label.txt" || { echo "$label: no third page (see its valgrind log below)" >&2; tail -5 "$WORK/$label.valgrind" >&2; return 1; }
  # The program's own process (valgrind's log names it first; a process it forks has files of its own).
  local pid file main paint frames
  pid=$(grep -m1 -o '^==[0-9]*==' "$WORK/$label.valgrind" | tr -d =)
  file="$WORK/cg-$label.$pid-01"
  main=$(awk '/^summary:/ {print $2}' "$file")
  # The window's repaints (paint and flush) and how many: their number follows the time a page takes
  # (an animation paints on its clock, and under valgrind everything takes far longer), so the rest,
  # what the program runs besides painting, is the figure to compare between builds.
  paint=$(callgrind_annotate --inclusive=yes --threshold=100 "$file" 2>/dev/null |
    awk '/QWidgetRepaintManager::paintAndFlush\(\)/ && !n++ {gsub(",", "", $1); print $1}')
  frames=$(python3 -c 'import re,sys
names, cur, n = {}, None, 0
for line in open(sys.argv[1], errors="replace"):
    m = re.match(r"^cfn=\((\d+)\)(?: (.*))?", line)
    if m:
        cur = m.group(1)
        if m.group(2): names[cur] = m.group(2)
        continue
    m = re.match(r"^fn=\((\d+)\) (.*)", line)
    if m: names[m.group(1)] = m.group(2)
    m = re.match(r"^calls=(\d+)", line)
    if m and "QWidgetRepaintManager::paintAndFlush()" in names.get(cur, ""): n += int(m.group(1))
print(n)' "$file")
  printf "  %-6s UI thread %7.2f M instructions a later page: %7.2f M in %s window repaints, %6.2f M besides\n" "$label" \
    "$(echo "$main / 2 / 1000000" | bc -l)" "$(echo "${paint:-0} / 2 / 1000000" | bc -l)" "$(( frames / 2 ))" \
    "$(echo "($main - ${paint:-0}) / 2 / 1000000" | bc -l)"
  echo "$main $(( main - ${paint:-0} ))" > "$WORK/$label.main"
}
echo "later article pages (2 and 3), instructions from the tap to the page's first frame:"
count quiv "$BUILD/bench/article_page/bench_article_quiv" "$BASE" $PAGES
count bare "$BUILD/bench/article_page/bench_article_bare" $PAGES
read -r q qr < "$WORK/quiv.main"; read -r b br < "$WORK/bare.main"
awk -v q="$q" -v b="$b" -v qr="$qr" -v br="$br" 'BEGIN { printf "  UI thread: Quiv %.2fx the bare program; besides the repaints %.2fx\n", q / b, qr / br }'
if [ -n "${BENCH_CALLGRIND_KEEP:-}" ]; then mkdir -p "$BENCH_CALLGRIND_KEEP"; cp "$WORK"/cg-* "$BENCH_CALLGRIND_KEEP"/; fi
