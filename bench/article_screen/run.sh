#!/usr/bin/env bash
# The article as a user meets it (see main.cpp): Quiv and the bare QWebEngineView program on
# their own Xvfb (black root), alternately, from a real click to the settled window.
# Usage: bench/article_screen/run.sh [build-dir] [rounds] [later articles a round]
# (build first: cmake --build build --target Quiv quiv-devserver bench_article_screen)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${1:-build}"
RUNS="${2:-6}"
LATER="${3:-2}"
PORT=$(( 20000 + RANDOM % 20000 ))
WORK=$(mktemp -d)
"$BUILD/tools/devserver/quiv-devserver" --port "$PORT" --data "$WORK/world" --reset >/dev/null 2>&1 &
DEV=$!
trap 'kill $DEV 2>/dev/null || true; rm -rf "$WORK"' EXIT
for _ in $(seq 300); do curl -sf -o /dev/null "http://127.0.0.1:$PORT/api.php/main/config" && break; sleep 0.1; done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
xvfb-run -a -s "-screen 0 480x720x24 -br -nolisten tcp" \
  "$BUILD/bench/article_screen/bench_article_screen" --quiv "$BUILD/app/Quiv" \
  --bare "$BUILD/bench/article_screen/bench_article_screen_bare" \
  --version-host "http://127.0.0.1:$PORT" --runs "$RUNS" --later "$LATER" "${@:4}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
