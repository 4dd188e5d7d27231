# Sourced by the article page's benches (run.sh, callgrind.sh) once BUILD is set: their own X display
# (Xvfb) unless one is set, and the development service on a free port with its own world from the seed,
# serving the same three article pages to both programs. Sets BARE_ENV, WORK (a folder that goes at the
# end), DEV, BASE and PAGES.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x800x24" "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
# The bare program gets what Quiv does for itself as root: no engine sandbox.
BARE_ENV=(); [ "$(id -u)" = 0 ] && BARE_ENV=(QTWEBENGINE_DISABLE_SANDBOX=1)
PORT=$(( 20000 + RANDOM % 20000 ))
WORK=$(mktemp -d)
"$BUILD/tools/devserver/quiv-devserver" --port "$PORT" --data "$WORK/world" --reset >/dev/null 2>&1 &
DEV=$!
trap 'kill $DEV 2>/dev/null || true; rm -rf "$WORK"' EXIT
BASE="http://127.0.0.1:$PORT"
PAGES="$BASE/pages/article/3001.html $BASE/pages/article/3002.html $BASE/pages/article/3003.html"
# Up once it answers (seconds on a busy machine).
for _ in $(seq 300); do curl -sf -o /dev/null "${PAGES%% *}" && break; sleep 0.1; done
curl -sf -o /dev/null "${PAGES%% *}" || { echo "the service does not serve ${PAGES%% *}" >&2; exit 1; }
