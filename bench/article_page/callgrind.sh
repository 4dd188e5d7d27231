#!/usr/bin/env bash
# The later article pages counted in instructions, which a busy machine does not change: both programs
# of run.sh (bench_article_quiv and the bare QWebEngineView program) under callgrind (valgrind) on an X
# display of their own, each loading the same three pages; from the tap to the page's first painted frame
# of pages 2 and 3 (the programs turn the count on and off themselves), the UI thread's instructions per
# page, and beside them all threads of the process (the engine's own processes are not counted).
# Needs valgrind (apt-get install valgrind). The programs run from copies without their debug sections,
# which this valgrind cannot read. BENCH_CALLGRIND_KEEP=<folder> keeps the counts (callgrind_annotate).
# Usage: bench/article_page/callgrind.sh [build-dir]
# (build first: cmake --build build --target quiv-devserver bench_article_quiv bench_article_bare)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="$(realpath "${1:-build}")"
command -v valgrind >/dev/null || { echo "valgrind is not installed (apt-get install valgrind)" >&2; exit 2; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x800x24" "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
# The copy is outside the build tree: it is told where the build's web engine module is.
export QUIV_WEBENGINE_MODULE="$BUILD/Platform/libQuivWebEngine.so"
BARE_ENV=(); [ "$(id -u)" = 0 ] && BARE_ENV=(QTWEBENGINE_DISABLE_SANDBOX=1)
PORT=$(( 20000 + RANDOM % 20000 ))
WORK=$(mktemp -d)
"$BUILD/tools/devserver/quiv-devserver" --port "$PORT" --data "$WORK/world" --reset >/dev/null 2>&1 &
DEV=$!
trap 'kill $DEV 2>/dev/null || true; rm -rf "$WORK"' EXIT
BASE="http://127.0.0.1:$PORT"
PAGES="$BASE/pages/article/3001.html $BASE/pages/article/3002.html $BASE/pages/article/3003.html"
for _ in $(seq 300); do curl -sf -o /dev/null "${PAGES%% *}" && break; sleep 0.1; done
curl -sf -o /dev/null "${PAGES%% *}" || { echo "the service does not serve ${PAGES%% *}" >&2; exit 1; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) (instructions do not depend on it)"
count() {
  local label=$1 program=$2; shift 2
  objcopy --strip-debug "$program" "$WORK/$label"
  env "${BARE_ENV[@]}" HOME="$WORK/home-$label" valgrind --tool=callgrind --collect-atstart=no --separate-threads=yes \
    --callgrind-out-file="$WORK/cg-$label.%p" "$WORK/$label" "$@" >"$WORK/$label.txt" 2>"$WORK/$label.valgrind" || true
  grep -q '^page 3 ' "$WORK/$label.txt" || { echo "$label: no third page (see its valgrind log below)" >&2; tail -5 "$WORK/$label.valgrind" >&2; return 1; }
  local main all
  main=$(awk '/^summary:/ {print $2}' "$(ls "$WORK"/cg-"$label".*-01 | head -1)")
  all=$(cat "$WORK"/cg-"$label".*-[0-9]* | awk '/^summary:/ {s += $2} END {print s}')
  printf "  %-6s UI thread %7.2f M instructions a later page | all its threads %7.2f M\n" "$label" \
    "$(echo "$main / 2 / 1000000" | bc -l)" "$(echo "$all / 2 / 1000000" | bc -l)"
  echo "$main" > "$WORK/$label.main"
}
echo "later article pages (2 and 3), instructions from the tap to the page's first frame:"
count quiv "$BUILD/bench/article_page/bench_article_quiv" "$BASE" $PAGES
count bare "$BUILD/bench/article_page/bench_article_bare" $PAGES
awk -v q="$(cat "$WORK/quiv.main")" -v b="$(cat "$WORK/bare.main")" 'BEGIN { printf "  UI thread: Quiv %.2fx the bare program\n", q / b }'
if [ -n "${BENCH_CALLGRIND_KEEP:-}" ]; then mkdir -p "$BENCH_CALLGRIND_KEEP"; cp "$WORK"/cg-* "$BENCH_CALLGRIND_KEEP"/; fi
