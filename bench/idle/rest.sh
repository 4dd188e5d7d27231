# Sourced by the benches of Quiv at rest (run.sh, callgrind.sh) after they read their arguments
# (BUILD, and the script's own "$0" "$@" passed on): the script runs on an X display of its own
# (Xvfb) unless one is set, in app time with the animations, beside the development service on a
# free port. Sets WORK (a folder that goes at the end), HOST, DEV and PIDS (what the end stops).
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 480x720x24 -nolisten tcp" bash ${BENCH_TRACE:+-x} "$@"
fi
# A bench that stops says where (set -e would end it without a word).
set -E
trap 'status=$?; echo "${0##*/}: stopped at line $LINENO with status $status: $BASH_COMMAND" >&2' ERR
export QT_QPA_PLATFORM=xcb
unset QUIV_TIME_SCALE QUIV_NO_ANIMATIONS
WORK=$(mktemp -d)
PORT=$(( 20000 + RANDOM % 20000 ))
"$BUILD/tools/devserver/quiv-devserver" --port "$PORT" >/dev/null 2>&1 &
DEV=$!
PIDS=()
cleanup() { for p in "${PIDS[@]}" "$DEV"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$WORK"; }
trap cleanup EXIT
HOST="http://127.0.0.1:$PORT"
# Up once it answers (seconds on a busy machine): a start before that would find no service.
for _ in $(seq 300); do curl -sf -o /dev/null "$HOST/api.php/main/config" && break; sleep 0.1; done
