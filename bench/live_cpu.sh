#!/usr/bin/env bash
# The window's cost in live play: CPU of the game plus the X server over ten
# seconds, under Xvfb, read from /proc/<pid>/stat (user + system time of every
# thread). Prints one line: scene, window size, the percentages of a core, and
# what the game holds by the end: its peak resident memory, its threads, the
# time from its start to the first picture in the window (bench/first_picture.c,
# built here with the C compiler and Xlib), and how many files it left in its
# cache folder (XDG_CACHE_HOME; a GL driver's shader cache would land there).
#
# Usage: bench/live_cpu.sh QUORVANE DATA_DIR SCENE [SCALE] [SECONDS]
#   SCENE: demo  — the bundled demo (data/demo.txt), measured from tick 280 (4 s) in, in play
#          title — the title picture, waiting for a key
#          menu  — the main menu, waiting
#   SCALE: --scale N (0 or empty: the default size for a 1920x1080 desktop)
# Run it more than once and take the median: a shared machine moves the figures.
set -euo pipefail
quorvane=$(realpath "$1")
data=$(realpath "$2")
scene=$3
scale=${4:-0}
seconds=${5:-10}
here=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=tests/support/xvfb.sh
source "$here/tests/support/xvfb.sh"
xvfb_start 1920x1080x24

case $scene in
  demo) script=$here/data/demo.txt; settle=280 ;;
  title) printf 'wait 100000\n' >"$work/script.txt"; script=$work/script.txt; settle=140 ;;
  menu) printf 'wait 30\npress Space\nwait 100000\n' >"$work/script.txt"; script=$work/script.txt; settle=280 ;;
  *) echo "unknown scene $scene"; exit 2 ;;
esac
args=(--data-dir "$data" --input "$script")
[ "$scale" != 0 ] && args+=(--scale "$scale")

cc -O2 -o "$work/first_picture" "$here/bench/first_picture.c" -lX11
"$work/first_picture" >"$work/first.txt" &
poller_pid=$!
sleep 0.2  # the poller is looking before the game starts

mkdir "$work/home" "$work/home/cache"
game_env=(HOME="$work/home" XDG_CACHE_HOME="$work/home/cache")
started=$(date +%s%N)
game_start "$work/run" "${args[@]}"
game_pid=$game
xvfb_pid=$server

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
wait_tick "$settle"
g0=$(ticks "$game_pid") x0=$(ticks "$xvfb_pid") t0=$(date +%s.%N)
sleep "$seconds"
g1=$(ticks "$game_pid") x1=$(ticks "$xvfb_pid") t1=$(date +%s.%N)
status() { awk -v key="$1:" '$1 == key {print $2}' "/proc/$game_pid/status"; }
rss=$(status VmHWM) threads=$(status Threads)
first='?'
if wait "$poller_pid" && [ -s "$work/first.txt" ]; then first=$((($(cat "$work/first.txt") - started) / 1000000)); fi
cached=$(find "$work/home/cache" -type f | wc -l)
size=$(xdotool search --name '^Quorvane$' getwindowgeometry 2>/dev/null | sed -n 's/ *Geometry: //p' | head -n1)
hz=$(getconf CLK_TCK)
awk -v g="$((g1 - g0))" -v x="$((x1 - x0))" -v t0="$t0" -v t1="$t1" -v hz="$hz" -v scene="$scene" -v size="${size:-?}" \
  -v rss="$rss" -v threads="$threads" -v first="$first" -v cached="$cached" \
  'BEGIN { s = t1 - t0; printf "%-6s %-9s game %5.2f %%  X %5.2f %%  together %5.2f %%  peak RSS %5.1f MB  threads %s  first picture %s ms  cache files %s\n", scene, size, 100*g/hz/s, 100*x/hz/s, 100*(g+x)/hz/s, rss/1024, threads, first, cached }'
