#!/usr/bin/env bash
# The window's ways out, under Xvfb, and a storm of real keys replayed:
#   - a storm of key events (xdotool, 1 ms apart, both edges of many keys
#     within one refresh) through a game, recorded with its hash log, then the
#     recording replayed headless: the same hash at every refresh and the same
#     text, the results included;
#   - stop signals in each state of a window run (the title, the menu, play, a
#     read blocked on a FIFO, a stop's message box when one can be shown), each
#     sent once the run's hash log shows the state's tick: each ends the run in
#     order within a second, status 0, the hash log whole and ending in that state;
#   - the window killed (xdotool windowkill) and the X server killed: the run
#     ends within a second with the lost-display status, every time.
# Exit 77 (skipped) without Xvfb or xdotool, or without the data set.
set -euo pipefail
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh" "$1" "$2"
xvfb_test Xvfb xdotool
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# A window run in directory $1 with the remaining arguments; sets `game`.
# CI=true keeps a stop's message box away unless MESSAGE_BOX=1. The runs side
# by side can't all have the focus, and time must run in each.
start_game() {
  local dir=$1
  shift
  game_env=()
  if [ "${MESSAGE_BOX:-0}" = 1 ]; then game_env=(-u CI); fi
  game_start "$dir" --scale 1 --no-pause-on-focus-loss "$@"
}

# Waits up to a second (or $3 seconds) for `game` to end after something was
# done to it at $1 (ms); sets `status` and `took`, or fails naming $2.
await_end() {
  local since=$1 what=$2 seconds=${3:-1}
  for _ in $(seq $((seconds * 100))); do kill -0 "$game" 2>/dev/null || break; sleep 0.01; done
  if kill -0 "$game" 2>/dev/null; then
    kill -KILL "$game"
    fail "$what: the run was still going $seconds s later"
  fi
  status=0
  wait "$game" || status=$?
  took=$(( $(now_ms) - since ))
}

# A process that is still running (a zombie waiting for its reaper is not).
alive() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null) && [ "${state#Z}" = "$state" ]; }

# Every line of a hash log is whole: a tick and a 16-digit hash.
whole_log() {
  [ ! -s "$1" ] || { [ -z "$(tail -c1 "$1")" ] && ! grep -qvE '^[0-9]+ [0-9a-f]{16}$' "$1"; }
}

xvfb_start 1024x768x24

# ---- A storm of real keys, replayed ----------------------------------------
# Each step once the run has reached its tick, counted from the key before it
# as a headless run of the same keys shows them.
start_game "$work/storm" --data-dir "$data" --record run.rec
storm_game=$game
game_window
xdotool windowfocus --sync "$window"
# Holds key $1 down for three refreshes of the game, as a script's "hold".
hold() {
  local edges
  edges=$(rec_edges)
  xdotool keydown "$1"
  wait_for "$1 down in the recording" rec_grown "$edges" down
  wait_tick $(($(rec_tick) + 3))
  xdotool keyup "$1"
  wait_for "$1 up in the recording" rec_grown $((edges + 1))
  pressed=$(rec_tick)
}
wait_tick 140                                         # the title
press space
wait_tick $((pressed + 200))                          # the menu is up: a new game
press Return
wait_tick $((pressed + 70))                           # the level's intro, left while Enter is held
hold Return
wait_tick $((pressed + 20))                           # play has begun
storm=()
for _ in $(seq 60); do storm+=(Left Right Up Down Left Right); done
xdotool key --delay 1 "${storm[@]}" Escape Left Right Escape
hold Escape                                           # the end of the game, if the storm's own taps missed it
wait_tick $((pressed + 300))                          # the end picture is up
press space
wait_tick $((pressed + 70))                           # the results
press space
wait_tick $((pressed + 70))
game=$storm_game
kill -TERM "$game"
await_end "$(now_ms)" "SIGTERM after the storm"
[ "$status" -eq 0 ] || fail "the storm run ended with status $status: $(cat "$work/storm/err.txt")"
grep -q 'Your Score: ' "$work/storm/out.txt" || fail "the storm run never reached the results: $(cat "$work/storm/out.txt")"
edges=$(grep -cE '^(down|up) ' "$work/storm/run.rec")
grep -qE '^end [0-9]+ signal [0-9a-f]{16}$' "$work/storm/run.rec" || fail "the recording keeps no end: $(tail -n2 "$work/storm/run.rec")"
replay_rec "$work/storm/run.rec"
same_end
last=$(tail -n1 "$work/storm/run.hash" | cut -d' ' -f1)
cmp -s "$work/storm/out.txt" "$work/replay/out.txt" || fail "the replay's text differs from the window run's"
echo "ok: a storm of $edges key edges replays hash for hash over $last refreshes, the results included"

# ---- Stop signals from each state -----------------------------------------
# name, signal, the tick of the run it comes at (0: once the read blocks), the
# last tick at which the run is still in that state, then the run's arguments.
# The ticks are those of headless runs of the same scripts: the menu has faded
# in by tick 180; play begins by tick 285 and the worm lives past tick 540.
mkdir -p "$work/fifo-data"
cp "$data"/* "$work/fifo-data/"
rm "$work/fifo-data/alku2.pcx"
mkfifo "$work/fifo-data/alku2.pcx"
printf 'wait 5\npress Space\nwait 100000000\n' >"$work/menu.txt"
printf 'wait 5\npress Space\nwait 200\npress Enter\nwait 70\nhold Enter 3\nwait 100000000\n' >"$work/play.txt"
rows=(
  "title    INT  70  -   --data-dir $data"
  "fifo     TERM 0   -   --data-dir $work/fifo-data"
  "menu     TERM 245 -   --data-dir $data --input $work/menu.txt"
  "play     HUP  320 540 --data-dir $data --input $work/play.txt"
  "play     QUIT 320 540 --data-dir $data --input $work/play.txt"
)
# A run blocked opening the FIFO, as the kernel tells (or, where it does not,
# a run that has logged no refresh for a second).
fifo_blocked() {
  if grep -qsv '^0$' /proc/$$/wchan; then
    cat "/proc/$game"/task/*/wchan 2>/dev/null | grep -q wait_for_partner
  else
    sleep 1
    kill -0 "$game" 2>/dev/null && [ "$(log_tick)" = 0 ]
  fi
}
declare -A row_game
for i in "${!rows[@]}"; do
  read -r name signal tick _ args <<<"${rows[$i]}"
  # shellcheck disable=SC2086
  start_game "$work/signal-$i" $args
  row_game[$i]=$game
done
# The rows run side by side; each gets its signal at its own tick.
for i in "${!rows[@]}"; do
  read -r name signal tick until args <<<"${rows[$i]}"
  game=${row_game[$i]}
  game_dir=$work/signal-$i
  if [ "$tick" = 0 ]; then wait_for "the read of the FIFO" fifo_blocked; else wait_tick "$tick"; fi
  since=$(now_ms)
  kill -"$signal" "$game"
  await_end "$since" "SIG$signal in the $name state"
  [ "$status" -eq 0 ] || fail "SIG$signal in the $name state: status $status: $(cat "$work/signal-$i/err.txt")"
  whole_log "$work/signal-$i/run.hash" || fail "SIG$signal in the $name state cut the hash log"
  [ "$until" = - ] || [ "$(log_tick)" -le "$until" ] || fail "SIG$signal meant for the $name state came at tick $(log_tick)"
  echo "ok: SIG$signal in the $name state ended the run in $took ms"
done

# The message box of a stop: only with X fonts for it to draw with.
mkdir -p "$work/no-title"
cp "$data"/* "$work/no-title/"
rm "$work/no-title/alku2.pcx"
# The stop's own status, from a run that shows no box: a signal while the box
# is open ends the run with it.
start_game "$work/no-box" --data-dir "$work/no-title"
await_end "$(now_ms)" "the stop for a missing picture" 20
stop_status=$status
# The box is up while its helper process stays (one that can't draw the box
# ends at once).
box_up() {
  local helper
  for _ in $(seq 100); do
    kill -0 "$game" 2>/dev/null || return 1
    helper=$(pgrep -P "$game" || true)
    if [ -n "$helper" ]; then
      sleep 0.3
      alive "$helper" && return 0
    fi
    sleep 0.1
  done
  return 1
}
MESSAGE_BOX=1 start_game "$work/box" --data-dir "$work/no-title"
if box_up; then
  helper=$(pgrep -P "$game" || true)
  since=$(now_ms)
  kill -TERM "$game"
  await_end "$since" "SIGTERM with the message box open"
  [ "$status" -eq "$stop_status" ] || fail "SIGTERM with the message box open: status $status, not the stop's $stop_status"
  sleep 0.1
  [ -z "$helper" ] || ! alive "$helper" || fail "the message box's helper outlived the run"
  echo "ok: SIGTERM with the message box open ended the run in $took ms"

  MESSAGE_BOX=1 start_game "$work/box-kill" --data-dir "$work/no-title"
  box_up || fail "the message box did not come up again"
  helper=$(pgrep -P "$game" || true)
  kill -KILL "$game"
  { wait "$game"; } 2>/dev/null || true
  sleep 0.1
  [ -n "$helper" ] || fail "the message box showed no helper process"
  ! alive "$helper" || fail "the message box's helper outlived SIGKILL"
  echo "ok: the message box's helper ends with a killed run"
else
  kill -KILL "$game" 2>/dev/null || true
  echo "note: no message box could be shown here (no X fonts); its row is left out"
fi

# ---- The display lost -------------------------------------------------------
for round in 1 2 3; do
  start_game "$work/windowkill-$round" --data-dir "$data"
  game_window
  wait_tick $((round * 21))  # a moment of its own in each round
  since=$(now_ms)
  xdotool windowkill "$window"
  await_end "$since" "xdotool windowkill (round $round)"
  [ "$status" -eq 1 ] || fail "windowkill: status $status, not 1"
  grep -q 'lost the connection to the display' "$work/windowkill-$round/err.txt" || fail "windowkill: no word of it"
  whole_log "$work/windowkill-$round/run.hash" || fail "windowkill cut the hash log"
  echo "ok: windowkill ended the run in $took ms (round $round)"
done
for round in 1 2; do
  xvfb_start 1024x768x24
  start_game "$work/serverkill-$round" --data-dir "$data"
  game_window
  wait_tick $((round * 28))
  since=$(now_ms)
  kill -KILL "$server"
  await_end "$since" "the X server killed (round $round)"
  [ "$status" -eq 1 ] || fail "the X server killed: status $status, not 1"
  whole_log "$work/serverkill-$round/run.hash" || fail "the X server's end cut the hash log"
  echo "ok: the X server's end ended the run in $took ms (round $round)"
done
