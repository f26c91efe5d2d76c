#!/usr/bin/env bash
# The window's cost in live play, beside DOSBox's: CPU of the program plus its
# X server over SECONDS, under Xvfb (1920x1080, no window manager), counted by
# perf's task-clock (else read from /proc/<pid>/stat: user + system time of
# every thread, to the clock tick). One line a run: the run, the window's
# size, the percentages of a core, and what the program holds by the end: its
# peak resident memory, its threads, the time from its start to the first
# picture in its window (bench/first_picture.c, built here with the C compiler
# and Xlib), and for the game how many files it left in its cache folder
# (XDG_CACHE_HOME; a GL driver's shader cache would land there).
#
# The runs, each on a fresh X server of the same size, the game as a player
# starts it (no hash log):
#   game 640x480 (--scale 2), at the default size, --fullscreen: SCENE in play;
#   game paused (Pause pressed in SCENE, default size);
#   DOSBox: bench/retrace.asm, a mode-13h program that redraws three small
#   boxes at every vertical retrace, at DOSBox's default size (640x400),
#   fullscreen (its picture unscaled in the middle of the desktop, as its
#   default output does), and paused (Alt+Pause). Its sound is off, as the
#   game has none.
# ROUNDS rounds, the game's and DOSBox's runs interleaved in each, so that a
# busy moment of a shared machine falls on both; then a table of the game's
# CPU (with its X server) as a share of DOSBox's, round by round.
#
# Needs: xvfb, xdotool, a C compiler and libx11-dev; for the peer dosbox and
# nasm (Debian packages of those names; without them the peer is skipped);
# for the fine count linux-perf.
#
# Usage: bench/live_cpu.sh QUORVANE DATA_DIR [SCENE] [SECONDS] [ROUNDS]
#   SCENE: demo  — the bundled demo (data/demo.txt), measured from 4 s in, in play (default)
#          title — the title picture, waiting for a key
#          menu  — the main menu, waiting
#   SECONDS: how long each run is measured: 10 unless told, but 5 for the
#            demo, whose play ends at about 9 s in fades that redraw the
#            whole window at every refresh (a 10 s window measured those more
#            than the play)
#   ROUNDS: how many rounds (3 unless told)
# The game's runs see the environment as it is: QUORVANE_X11_SHM=0 measures
# the window through SDL's own presenting.
set -euo pipefail
scene=${3:-demo}
seconds=${4:-}
rounds=${5:-3}
here=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=tests/support/xvfb.sh
source "$here/tests/support/xvfb.sh" "$1" "$2"

case $scene in
  demo) script=$here/data/demo.txt; settle=4; seconds=${seconds:-5} ;;
  title) printf 'wait 100000\n' >"$work/script.txt"; script=$work/script.txt; settle=2 ;;
  menu) printf 'wait 30\npress Space\nwait 100000\n' >"$work/script.txt"; script=$work/script.txt; settle=4 ;;
  *) echo "unknown scene $scene"; exit 2 ;;
esac
seconds=${seconds:-10}

cc -O2 -o "$work/first_picture" "$here/bench/first_picture.c" -lX11
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
perf_ms() { awk -F, '$3 == "task-clock" { print ($1 ~ /^[0-9.]+$/) ? $1 : 0 }' "$1"; }
counting=
if command -v perf >/dev/null && perf stat -e task-clock -- true >/dev/null 2>&1; then counting=yes; fi

# CPU milliseconds of `pid` and of its X server over the next SECONDS, in
# `gms` and `xms`: perf's task-clock where perf may count (to the
# microsecond), else /proc/<pid>/stat (to the clock tick, 10 ms, too coarse
# for a game that uses 1 % of a core in a 10 s run).
window_cpu() {
  local g0 x0 counter
  if [ -n "$counting" ]; then
    perf stat -x, -e task-clock -p "$pid" -o "$work/game.perf" -- sleep "$seconds" &
    counter=$!
    perf stat -x, -e task-clock -p "$server" -o "$work/x.perf" -- sleep "$seconds"
    wait "$counter"
    gms=$(perf_ms "$work/game.perf") xms=$(perf_ms "$work/x.perf")
  else
    g0=$(ticks "$pid") x0=$(ticks "$server")
    sleep "$seconds"
    gms=$((($(ticks "$pid") - g0) * 1000 / hz)) xms=$((($(ticks "$server") - x0) * 1000 / hz))
  fi
}

# measure LABEL WINDOW_NAME PAUSE_KEYS COMMAND...: one run of COMMAND on a
# fresh X server; PAUSE_KEYS (xdotool key names, or empty) pressed once the
# run has settled.
measure() {
  local label=$1 name=$2 pause=$3 poller pid started first='?' gms xms rss threads size cached='-'
  shift 3
  xvfb_start 1920x1080x24
  "$work/first_picture" "$name" >"$work/first.txt" &
  poller=$!
  sleep 0.2  # the poller is looking before the program starts
  rm -rf "${work:?}/home"
  mkdir -p "$work/home/cache" "$work/home/config" "$work/home/data"
  started=$(date +%s%N)
  (cd "$work/home" && exec env HOME="$work/home" XDG_CACHE_HOME="$work/home/cache" \
    XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" DISPLAY="$display" "$@" \
    >"$work/out.txt" 2>"$work/err.txt") &
  pid=$!
  games+=("$pid")
  if wait "$poller" && [ -s "$work/first.txt" ]; then first=$((($(cat "$work/first.txt") - started) / 1000000)); fi
  sleep "$settle"
  if [ -n "$pause" ]; then
    # shellcheck disable=SC2086 # the keys are words
    xdotool key --delay 60 $pause
    sleep 0.5
  fi
  kill -0 "$pid" 2>/dev/null || { echo "$label: the run ended early: $(head -c 300 "$work/err.txt")"; return; }
  window_cpu
  rss=$(awk '$1 == "VmHWM:" {print $2}' "/proc/$pid/status")
  threads=$(awk '$1 == "Threads:" {print $2}' "/proc/$pid/status")
  size=$(xdotool search --name "^$name" getwindowgeometry 2>/dev/null | sed -n 's/ *Geometry: //p' | tail -n1)
  [ "$name" = Quorvane ] && cached=$(find "$work/home/cache" -type f | wc -l)
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  kill -KILL "$server" 2>/dev/null || true
  results+=("$label|$(awk -v g="$gms" -v x="$xms" 'BEGIN { print g + x }')|$first")
  awk -v g="$gms" -v x="$xms" -v s="$seconds" -v label="$label" \
    -v size="${size:-?}" -v rss="$rss" -v threads="$threads" -v first="$first" -v cached="$cached" \
    'BEGIN { printf "%-20s %-9s  game %5.2f %%  X %5.2f %%  together %5.2f %%  peak RSS %5.1f MB  threads %2s  first picture %4s ms  cache files %s\n", label, size, g/s/10, x/s/10, (g+x)/s/10, rss/1024, threads, first, cached }'
}

game=(env CI=true SDL_VIDEODRIVER=x11 "$quorvane" --data-dir "$data" --input "$script")
peer=()
if ! command -v dosbox >/dev/null || ! command -v nasm >/dev/null; then
  echo "dosbox or nasm is not installed: the peer is skipped"
else
  mkdir -p "$work/dos"
  nasm -f bin -o "$work/dos/RETRACE.COM" "$here/bench/retrace.asm"
  cat >"$work/dosbox.conf" <<'EOF'
[sdl]
fullresolution=desktop
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
[midi]
mpu401=none
EOF
  peer=(env SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" -c "mount c $work/dos" -c 'c:\RETRACE.COM')
fi

results=()
for ((round = 1; round <= rounds; round++)); do
  echo "== round $round"
  measure "quorvane 640x480" Quorvane "" "${game[@]}" --scale 2
  measure "quorvane default" Quorvane "" "${game[@]}"
  [ ${#peer[@]} -eq 0 ] || measure "dosbox default" DOSBox "" "${peer[@]}"
  measure "quorvane fullscreen" Quorvane "" "${game[@]}" --fullscreen
  [ ${#peer[@]} -eq 0 ] || measure "dosbox fullscreen" DOSBox "" "${peer[@]}" -fullscreen
  measure "quorvane paused" Quorvane Pause "${game[@]}"
  [ ${#peer[@]} -eq 0 ] || measure "dosbox paused" DOSBox "alt+Pause" "${peer[@]}"
done
[ ${#peer[@]} -gt 0 ] || exit 0

# The game beside DOSBox, round by round: CPU ticks (game + X server) and
# their ratio, and the first pictures in milliseconds, game/dosbox.
echo "== the game beside DOSBox, game/dosbox: CPU ms of the program and its X server; first picture, ms"
printf '%s\n' "${results[@]}" | awk -F'|' -v rounds="$rounds" '
  function share(a, b) { return b > 0 ? sprintf("%.3fx (%.0f/%.0f)", a / b, a, b) : "?" }
  { n[$1]++; cpu[$1, n[$1]] = $2; first[$1, n[$1]] = $3 }
  END {
    printf "%-6s %-20s %-20s %-10s %-14s %-14s\n", "round", "default", "fullscreen", "paused",
      "first default", "first fullscr"
    for (r = 1; r <= rounds; r++)
      printf "%-6d %-20s %-20s %-10s %-14s %-14s\n", r,
        share(cpu["quorvane default", r], cpu["dosbox default", r]),
        share(cpu["quorvane fullscreen", r], cpu["dosbox fullscreen", r]),
        sprintf("%.0f/%.0f", cpu["quorvane paused", r], cpu["dosbox paused", r]),
        first["quorvane default", r] "/" first["dosbox default", r],
        first["quorvane fullscreen", r] "/" first["dosbox fullscreen", r]
  }'
