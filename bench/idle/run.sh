#!/usr/bin/env bash
# Quiv left alone on the home tab, on a real X display (its own Xvfb): CPU used and thread
# wake-ups per second over a window of seconds, next to a bare Qt Widgets window.
#   CPU: the time every thread ran (/proc/<pid>/task/*/schedstat, nanoseconds) over the window.
#   Wake-ups: the growth of voluntary context switches of every thread (/proc/<pid>/task/*/status)
#   over the window: each time a thread sleeps (and is woken again) counts one; involuntary
#   switches are other programs taking the core, not wake-ups.
#   Threads that start or end inside the window are counted from zero or up to their last sample.
# It also checks that the banner keeps turning meanwhile: the banner strip of the screen is
# sampled once a second and its changes are counted (a turn every 5 s). The development service's
# wake-ups over that window are shown apart.
# The same rest counted in instructions, which a busy machine does not change: bench/idle/callgrind.sh;
# the banner's turn alone, frame by frame: bench/idle/banner_turn.sh.
# Usage: bench/idle/run.sh [build-dir] [seconds] [screen WxH]
# (build first: cmake --build build --target Quiv quiv-devserver bench_startup_bare)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD="$(realpath "${1:-build}")"
SECONDS_IDLE="${2:-30}"
SCREEN="${3:-375x667}"
. bench/idle/rest.sh "$0" "$@"

# Per thread "tid name cpu-ns switches", switches = voluntary ones. Two greps and one awk for all
# threads: a sample costs a few processes, not several per thread (on a busy machine a per-thread
# loop took seconds, which stretched the window).
# A thread that ends between the glob and grep's read of its files (or the process itself) makes
# grep end with status 2 after reading the others: what was read is the sample, and a thread seen
# in part (no schedstat or no status) is left out of it by the awk below.
threads() {
  local pid=$1
  { grep -sH '' /proc/"$pid"/task/*/comm /proc/"$pid"/task/*/schedstat || true
    grep -sH '^voluntary_ctxt_switches' /proc/"$pid"/task/*/status || true; } |
    awk '{ split($0, p, "/"); tid = p[5]; rest = substr($0, index($0, ":") + 1); split(p[6], k, ":") }
         k[1] == "comm" { gsub(/ /, "_", rest); name[tid] = rest }
         k[1] == "schedstat" { split(rest, f, " "); ns[tid] = f[1] }
         k[1] == "status" { split(rest, f, " "); sw[tid] = f[2] }
         END { for (t in sw) if (t in ns) print t, (t in name ? name[t] : "?"), ns[t], sw[t] }'
}

# A hash of the screen rows where the banner sits (below the home's bar), for counting turns.
# xwd reads the root window's pixels from the server in one request: nothing is asked of
# Quiv's window (ImageMagick's import walks the window tree and its properties, which wakes
# the programs it asks). The rows are cut from the dump's pixels: "top+rows".
banner_hash() {
  local top=${1%+*} rows=${1#*+} hs bpl nc
  xwd -root -silent > "$WORK/root.xwd" 2>/dev/null || { echo none; return; }
  # The dump's header: big-endian 32-bit fields (1 header size, 13 bytes per line, 20 colours).
  read -r hs bpl nc < <(od -An -tu4 --endian=big -N 80 "$WORK/root.xwd" | tr -s ' ' '\n' | sed '/^$/d' |
    awk 'NR==1 {h=$1} NR==13 {b=$1} NR==20 {n=$1} END {print h, b, n}')
  # (head stops reading early: tail's broken pipe is expected)
  { tail -c +$((hs + nc * 12 + top * bpl + 1)) "$WORK/root.xwd" || true; } | head -c $((rows * bpl)) | md5sum | cut -c1-12
}

measure() {
  local label=$1 pid=$2 crop=$3
  local before turns=0 last h t0 t1
  before=$(threads "$pid")
  t0=$(date +%s.%N)
  last=$( [ -n "$crop" ] && banner_hash "$crop" || echo "")
  for _ in $(seq "$SECONDS_IDLE"); do
    sleep 1
    # Thread samples every second: a thread that ends inside the window keeps its count.
    threads "$pid" >> "$WORK/$label.samples"
    t1=$(date +%s.%N)
    if [ -n "$crop" ]; then
      h=$(banner_hash "$crop")
      [ "$h" != "$last" ] && turns=$((turns + 1))
      last=$h
    fi
  done
  # For each thread: the last figures seen minus those at the start (0 for threads born inside).
  local sums
  sums=$(awk 'FNR==NR {ns0[$1] = $3; sw0[$1] = $4; next} {ns[$1] = $3; sw[$1] = $4; name[$1] = $2}
              END {for (t in sw) { d = sw[t] - sw0[t]; c = ns[t] - ns0[t]; wakes += d; cpu += c;
                     if (d > 0) printf "%s:%d wakes %.1f ms, ", name[t], d, c / 1e6 > "/dev/stderr" }
                   print cpu, wakes }' \
          <(echo "$before") "$WORK/$label.samples" 2>"$WORK/$label.threads")
  # Per second of the window's real length (the samples themselves take time on a busy machine).
  awk -v l="$label" -v c="${sums% *}" -v s="$(echo "$t1 - $t0" | bc)" -v w="${sums#* }" -v turns="$turns" -v crop="$crop" 'BEGIN {
    printf "%-12s CPU %.3f%% of a core | %.2f thread wake-ups/s", l, 100 * c / 1e9 / s, w / s
    if (crop != "") printf " | banner changed %d times in %.0f s", turns, s
    printf "\n" }'
  echo "             per thread over $(printf %.1f "$(echo "$t1 - $t0" | bc)") s: $(cat "$WORK/$label.threads")"
}

# The window's place on the root window, as "WxH+X+Y".
window_of() {
  local pid=$1 id geo
  # A minute at most: a start on a machine at load 40 takes seconds.
  for _ in $(seq 600); do
    id=$(xdotool search --pid "$pid" --onlyvisible 2>/dev/null | tail -1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no window for $pid" >&2; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$id $X $Y"
}

# No window manager here: give the window the input focus as one would, so it is active.
focus() { xdotool windowfocus "$1" 2>/dev/null || true; }

W=${SCREEN%x*}; H=${SCREEN#*x}

# The bare window.
"$BUILD/bench/startup/bench_startup_bare" "$W" "$H" >/dev/null 2>&1 &
BARE=$!; PIDS+=("$BARE")
read -r id _ _ < <(window_of "$BARE"); focus "$id"
sleep 3
measure "bare window" "$BARE" ""
kill "$BARE" 2>/dev/null || true; wait "$BARE" 2>/dev/null || true

# Quiv: a first start fills the home (launch cache, intro seen), the second is measured.
HOMEDIR="$WORK/home"; mkdir -p "$HOMEDIR"
QUIV_HOME="$HOMEDIR" "$BUILD/app/Quiv" --version-host "$HOST" --screen "$SCREEN" --screenshot "$WORK/warm.png" \
  >/dev/null 2>&1 || true
QUIV_HOME="$HOMEDIR" "$BUILD/app/Quiv" --version-host "$HOST" --screen "$SCREEN" --startup-trace > "$WORK/trace.txt" 2>/dev/null &
QUIV=$!; PIDS+=("$QUIV")
for _ in $(seq 600); do grep -q " root$" "$WORK/trace.txt" 2>/dev/null && break; sleep 0.1; done
read -r id x y < <(window_of "$QUIV"); focus "$id"
# Home feed, pictures and the start-up trims settle first.
sleep 5
# The banner: full width under the home's 64-point bar, width x 130/320 high; 20 rows of it.
CROP="$((y + 64 + W * 130 / 320 / 2))+20"
# The development service's wake-ups over the same window, on a line of their own: it is a process
# of its own, not in Quiv's figure (threads present at both ends of the window).
DEV0=$(threads "$DEV"); D0=$(date +%s.%N)
measure "Quiv home" "$QUIV" "$CROP"
DEV1=$(threads "$DEV"); D1=$(date +%s.%N)
awk -v s="$(echo "$D1 - $D0" | bc)" 'NR == FNR {sw[$1] = $4; next} ($1 in sw) {w += $4 - sw[$1]}
  END {printf "dev service  %.2f thread wake-ups/s (its own process)\n", w / s}' <(echo "$DEV0") <(echo "$DEV1")
echo "goals: Quiv at most 0.1% of a core and 8 wake-ups/s, with the banner still turning"
