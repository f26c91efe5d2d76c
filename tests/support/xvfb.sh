# shellcheck shell=bash
# xvfb.sh — Xvfb and window runs of the game for the X tests and benchmarks,
# stepped by the run's own logical ticks instead of the wall clock.
#
# Usage (sourced by a bash script under set -euo pipefail):
#   source xvfb.sh PROGRAM DATA   sets `quorvane` and `data` to the program and
#                                 the data set, as absolute paths (a script that
#                                 sets them itself passes nothing)
#   xvfb_require TOOL...          exit 77 (skipped) unless every tool is there
#   xvfb_test TOOL...             the same, and unless the data set is there:
#                                 what an X test begins with
#   xvfb_start [WxHxD] [LAYOUT] [ARG...]
#                                 a server of its own on a free display, ARGs
#                                 passed to Xvfb; sets `display` and `server`,
#                                 exports DISPLAY, sets the keyboard layout
#                                 when one is named
#   game_start DIR ARGS...        the game in DIR (made if need be) on `display`
#                                 with --hash-log run.hash, stdout in out.txt,
#                                 stderr in err.txt; sets `game` and `game_dir`.
#                                 `game_env` (an array, may start with -u NAME)
#                                 adds to or takes from its environment
#   game_window                   waits for the game's window; sets `window`
#   window_run ARGS...            the game on the data set `data` in $work/live,
#                                 scale 1, recording run.rec, ARGS after; its
#                                 window found and focused. Sets `game_pid` (kept
#                                 when `game` is cleared) and `launched` (ns)
#   stop_game                     SIGTERM to `game_pid`; fails unless the run ends
#                                 with status 0. Sets `lived`: ms from the launch
#                                 to the signal
#   log_tick / rec_tick           the last tick in the hash log / of the last key
#                                 in the recording (run.rec) of `game_dir`
#   replay_rec REC ARGS...        the recording REC as it is, replayed headless
#                                 on `data` in $work/replay with --hash-log
#                                 replay.hash and ARGS, stdout in out.txt,
#                                 stderr in err.txt; sets `replayed` (its status)
#   same_end                      fails unless the replay ended as the window
#                                 run did: status 0, the same hash log line for line
#   wait_tick N                   waits until the hash log has reached tick N
#   press KEY...                  xdotool keys, then waits until the recording has
#                                 them, down and up; sets `pressed` (its tick)
#   to_menu                       past the title (Space at its key wait) and on
#                                 until the main menu has faded in
#   wait_for WHAT COMMAND...      waits until COMMAND succeeds
# Every wait has a deadline (XVFB_DEADLINE seconds, 60 unless told) and fails
# the test naming what it waited for, or at once when the game has ended. So
# does every xdotool call: a window that never maps or never takes the focus
# fails the test instead of hanging it.
# Everything started here ends with the script; its files go with `work`
# unless QUORVANE_KEEP_TEST_DIR is set.

# The variables this sets are for the script that sources it.
# shellcheck disable=SC2034
if [ $# -ge 2 ]; then
  quorvane=$(realpath "$1")
  data=$(realpath "$2")
fi
: "${quorvane:?set quorvane to the program before sourcing xvfb.sh, or pass it}"

xvfb_require() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

xvfb_test() {
  xvfb_require "$@"
  [ -e "$data/QUORVA.INI" ] || { echo "skipped: no data set in $data"; exit 77; }
}

work=$(mktemp -d)
servers=()
games=()
game_env=()
game=
game_dir=
display=
server=

xvfb_cleanup() {
  local pid
  # The games first, while their X servers are still there to say goodbye to.
  for pid in "${games[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${games[@]}"; do
    for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
  for pid in "${servers[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  { wait; } 2>/dev/null || true
  if [ -n "${QUORVANE_KEEP_TEST_DIR:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap xvfb_cleanup EXIT

# Fails the test; the stderr of the last game goes with the message.
fail() {
  echo "FAIL: $*"
  if [ -n "$game_dir" ] && [ -s "$game_dir/err.txt" ]; then sed 's/^/  stderr: /' "$game_dir/err.txt"; fi
  exit 1
}

# xdotool with the deadline (its --sync waits have none of their own).
xdotool() {
  local status=0
  timeout "${XVFB_DEADLINE:-60}" xdotool "$@" || status=$?
  [ "$status" -ne 124 ] || fail "xdotool $* gave no answer in ${XVFB_DEADLINE:-60} s"
  return "$status"
}

xvfb_start() {
  local size=${1:-1024x768x24} layout=${2:-} fd_file game=
  fd_file=$(mktemp "$work/display.XXXXXX")
  # Xvfb picks a free display itself and writes its number once it is ready.
  exec 3>"$fd_file"
  Xvfb -displayfd 3 -noreset -screen 0 "$size" -nolisten tcp "${@:3}" >>"$work/xvfb.log" 2>&1 &
  server=$!
  exec 3>&-
  disown "$server"  # a server killed by a test is no news to report
  servers+=("$server")
  wait_for "Xvfb starting (its log: $work/xvfb.log)" test -s "$fd_file"
  display=:$(head -n1 "$fd_file")
  export DISPLAY=$display
  # -noreset above: the layout outlives this client.
  if [ -n "$layout" ]; then setxkbmap -display "$display" "$layout"; fi
}

# CI=true keeps a stop's message box away. In a sanitizer build leaks are looked
# for here too: the full unwinder gives a leak inside a GL driver unloaded by the
# end a stack through the loaded libraries that tests/lsan.supp names.
game_start() {
  game_dir=$1
  shift
  mkdir -p "$game_dir"
  (cd "$game_dir" && exec env CI=true SDL_VIDEODRIVER=x11 DISPLAY="$display" XDG_DATA_HOME="$work/xdg" \
    XDG_CONFIG_HOME="$work/config" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" \
    env "${game_env[@]}" "$quorvane" --hash-log run.hash "$@" >out.txt 2>err.txt) &
  game=$!
  games+=("$game")
}

game_window() {
  window=$(timeout "${XVFB_DEADLINE:-60}" xdotool search --sync --pid "$game" --name '^Quorvane$' | head -n1) ||
    true
  [ -n "$window" ] || fail "no window appeared"
}

# Its arguments are the run's own, never the script's.
# shellcheck disable=SC2120
window_run() {
  : "${data:?set data to the data set before window_run}"
  game_env=(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
  game_start "$work/live" --data-dir "$data" --scale 1 --record run.rec "$@"
  game_pid=$game
  launched=$(date +%s%N)
  game_window
  xdotool windowfocus --sync "$window"
}

stop_game() {
  local status=0
  kill -TERM "$game_pid"
  lived=$(( ($(date +%s%N) - launched) / 1000000 ))
  game=
  wait_for "the window run's end after SIGTERM" ended "$game_pid"
  wait "$game_pid" || status=$?
  [ "$status" -eq 0 ] || fail "SIGTERM ended the window run with exit $status"
}

replay_rec() {
  local rec=$1
  shift
  mkdir -p "$work/replay"
  cp "$rec" "$work/replay/live.rec"
  replayed=0
  (cd "$work/replay" && "$quorvane" --headless --data-dir "$data" --input live.rec --hash-log replay.hash "$@" \
    >out.txt 2>err.txt) || replayed=$?
}

same_end() {
  [ "$replayed" -eq 0 ] || fail "the replay of the recording ended with status $replayed: $(cat "$work/replay/err.txt")"
  cmp -s "$game_dir/run.hash" "$work/replay/replay.hash" ||
    fail "the replay's hash log is not the window run's ($(wc -l <"$work/replay/replay.hash") lines, not $(wc -l <"$game_dir/run.hash"))"
}

# Waits until `COMMAND...` succeeds; fails naming WHAT at the deadline, or when
# the game it watches ends first.
wait_for() {
  local what=$1 deadline=$((SECONDS + ${XVFB_DEADLINE:-60}))
  shift
  until "$@"; do
    if [ -n "$game" ] && ! kill -0 "$game" 2>/dev/null && ! "$@"; then
      fail "the run ended before $what (hash log at tick $(log_tick))"
    fi
    [ "$SECONDS" -lt "$deadline" ] || fail "no sign of $what in ${XVFB_DEADLINE:-60} s (hash log at tick $(log_tick))"
    sleep 0.02
  done
}

ended() { ! kill -0 "$1" 2>/dev/null; }

# The tick of the hash log's last whole line (0 before the first).
log_tick() {
  if [ -z "$game_dir" ] || [ ! -f "$game_dir/run.hash" ]; then echo 0; return; fi
  awk 'NF == 2 && $1 ~ /^[0-9]+$/ && length($2) == 16 { t = $1 } END { print t + 0 }' "$game_dir/run.hash"
}

log_reached() { [ "$(log_tick)" -ge "$1" ]; }
wait_tick() { wait_for "tick $1" log_reached "$1"; }

# The tick of the recording's last key event: the sum of its waits.
rec_tick() { awk '$1 == "wait" { t += $2 } END { print t + 0 }' "$game_dir/run.rec"; }
rec_edges() { grep -cE '^(down|up) ' "$game_dir/run.rec" || true; }

# More than $1 key edges recorded, the last of them a key going $2 ("up"
# unless told).
rec_grown() {
  [ "$(rec_edges)" -gt "$1" ] && [ "$(grep -E '^(down|up) ' "$game_dir/run.rec" | tail -n1 | cut -d' ' -f1)" = "${2:-up}" ]
}

# shellcheck disable=SC2034
press() {
  local before
  before=$(rec_edges)
  xdotool key --delay 60 "$@"
  wait_for "the keys $* in the recording" rec_grown $((before + 1))
  pressed=$(rec_tick)
}

to_menu() {
  wait_tick 140                 # the title waits for any key
  press space
  wait_tick $((pressed + 175))  # the menu has faded in
}
