#!/usr/bin/env bash
# Starts the real Quiv against the development service and prints the start-up figures:
# first frame, tabs on screen (cold: launch document and token from the network;
# warm: launch cache and stored token) and resident memory once the tabs are up.
# Usage: bench/startup/run.sh [build-dir]   (build it first, e.g. with scripts/test)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="${1:-build}"
PORT=$(( 20000 + RANDOM % 20000 ))
HOME_DIR=$(mktemp -d)
"$BUILD/tools/devserver/quiv-devserver" --port "$PORT" >/dev/null &
DEV=$!
trap 'kill $DEV 2>/dev/null || true; rm -rf "$HOME_DIR"' EXIT
sleep 0.5

run() {
  local label=$1 start out main_at
  start=$(date +%s%3N)
  out=$(QUIV_HOME="$HOME_DIR" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
        "$BUILD/app/Quiv" --version-host "http://127.0.0.1:$PORT" --startup-trace --screenshot "$HOME_DIR/shot.png" 2>/dev/null)
  main_at=$(sed -n 's/^main entered at \([0-9]*\) ms.*/\1/p' <<<"$out")
  local exec_ms=$(( main_at - start ))
  awk -v label="$label" -v exec_ms="$exec_ms" '
    / first frame$/ { frame = $1 }
    / root$/        { tabs = $1 }
    /^resident memory:/ { rss = $3 }
    END {
      printf "%-5s exec to main %4d ms | first frame %7.1f ms | tabs %7.1f ms | resident %5.1f MB\n",
             label, exec_ms, exec_ms + frame, exec_ms + tabs, rss
    }' <<<"$out"
}

echo "targets: first frame <= 100 ms; tabs <= 1160 ms warm, <= 1250 ms cold; resident <= 60 MB"
run cold
run warm
run warm
