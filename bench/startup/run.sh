#!/usr/bin/env bash
# Start-up on a real X display (its own Xvfb): the bare Qt Widgets window and Quiv
# (cold: a fresh home; warm: launch cache and token stored; warm without GL
# integration, which shows what the GL context costs), alternately, in one run.
# Usage: bench/startup/run.sh [build-dir] [runs] [other Quiv executables to compare in the same run...]
# (build first: cmake --build build --target Quiv quiv-devserver bench_startup)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${1:-build}"
RUNS="${2:-8}"
shift $(( $# > 2 ? 2 : $# ))
EXTRA=()
for q in "$@"; do EXTRA+=(--quiv "$q"); done
PORT=$(( 20000 + RANDOM % 20000 ))
"$BUILD/tools/devserver/quiv-devserver" --port "$PORT" >/dev/null 2>&1 &
DEV=$!
trap 'kill $DEV 2>/dev/null || true' EXIT
# Up once it answers (seconds on a busy machine): the first start fills the warm home from it.
for _ in $(seq 300); do curl -sf -o /dev/null "http://127.0.0.1:$PORT/api.php/main/config" && break; sleep 0.1; done
# A black root (-br), so the first painted frame stands out.
xvfb-run -a -s "-screen 0 480x720x24 -br -nolisten tcp" \
  "$BUILD/bench/startup/bench_startup" --quiv "$BUILD/app/Quiv" "${EXTRA[@]}" --version-host "http://127.0.0.1:$PORT" --runs "$RUNS"
