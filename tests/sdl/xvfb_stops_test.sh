#!/usr/bin/env bash
# The window's ways out, under Xvfb, and a storm of real keys replayed:
#   - a storm of key events (xdotool, 1 ms apart, both edges of many keys
#     within one refresh) through a game, recorded with its hash log, then the
#     recording replayed headless: the same hash at every refresh and the same
#     text, the results included;
#   - stop signals in each state of a window run (the title, the menu, play, a
#     read blocked on a FIFO, a stop's message box when one can be shown): each
#     ends the run in order within a second, status 0, the hash log whole;
#   - the window killed (xdotool windowkill) and the X server killed: the run
#     ends within a second with the lost-display status, every time.
# Exit 77 (skipped) without Xvfb or xdotool, or without the data set.
set -euo pipefail
quorvane=$(realpath "$1")
data=$(realpath "$2")

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -e "$data/QUORVA.INI" ] || { echo "skipped: no data set in $data"; exit 77; }

work=$(mktemp -d)
servers=()
games=()
cleanup() {
  for pid in "${games[@]}" "${servers[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  if [ -n "${QUORVANE_KEEP_TEST_DIR:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Starts an Xvfb of its own; sets `server` (its pid) and `display`.
start_server() {
  local fd_file=$work/display.$RANDOM
  exec 3>"$fd_file"
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp >>"$work/xvfb.log" 2>&1 &
  server=$!
  exec 3>&-
  servers+=("$server")
  for _ in $(seq 100); do [ -s "$fd_file" ] && break; sleep 0.05; done
  [ -s "$fd_file" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  display=:$(head -n1 "$fd_file")
}

# A window run in directory $1 with the remaining arguments; sets `game`.
# CI=true keeps a stop's message box away unless MESSAGE_BOX=1. In a sanitizer
# build the full unwinder gives leaks inside GL drivers, unloaded by the end,
# the stack through the loaded libraries that tests/lsan.supp names.
start_game() {
  local dir=$1
  shift
  mkdir -p "$dir"
  local ci=(env CI=true)
  [ "${MESSAGE_BOX:-0}" = 1 ] && ci=(env -u CI)
  (cd "$dir" && exec "${ci[@]}" DISPLAY="$display" SDL_VIDEODRIVER=x11 XDG_DATA_HOME="$work/xdg" \
    XDG_CONFIG_HOME="$work/config" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" \
    "$quorvane" --scale 1 --hash-log run.hash "$@" >out.txt 2>err.txt) &
  game=$!
  games+=("$game")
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

start_server
main_display=$display

# ---- A storm of real keys, replayed ----------------------------------------
start_game "$work/storm" --data-dir "$data" --record live.rec
storm_game=$game
window=$(DISPLAY=$display timeout 20 xdotool search --sync --name '^Quorvane$' | head -n1) || fail "no window appeared"
x() { DISPLAY=$main_display xdotool "$@"; }
x windowfocus --sync "$window"
sleep 2; x key space                                  # the title
sleep 2.5; x key Return                               # a new game from the menu
# Out of the level's intro: held a while, for a slow machine to get there,
# but shorter than the X server's delay before it repeats a key.
sleep 0.8; x keydown Return; sleep 0.6; x keyup Return
sleep 0.2
storm=()
for _ in $(seq 60); do storm+=(Left Right Up Down Left Right); done
x key --delay 1 "${storm[@]}" Escape Left Right Escape
x keydown Escape; sleep 0.1; x keyup Escape           # the end of the game, if the storm's own taps missed it
sleep 3; x key space                                  # past the end picture
sleep 1; x key space                                  # past the results
sleep 1
game=$storm_game
kill -TERM "$game"
await_end "$(now_ms)" "SIGTERM after the storm"
[ "$status" -eq 0 ] || fail "the storm run ended with status $status: $(cat "$work/storm/err.txt")"
grep -q 'Your Score: ' "$work/storm/out.txt" || fail "the storm run never reached the results: $(cat "$work/storm/out.txt")"
edges=$(grep -cE '^(down|up) ' "$work/storm/live.rec")
mkdir "$work/replay"
{ cat "$work/storm/live.rec"; echo "wait 300"; } >"$work/replay/live.rec"
(cd "$work/replay" && "$quorvane" --headless --data-dir "$data" --input live.rec --hash-log replay.hash \
  >out.txt 2>err.txt) || true
last=$(tail -n1 "$work/storm/run.hash" | cut -d' ' -f1)
diff "$work/storm/run.hash" <(awk -v last="$last" '$1 <= last' "$work/replay/replay.hash") >/dev/null ||
  fail "the replay of the storm parts from the window run's refresh hashes"
cmp -s "$work/storm/out.txt" "$work/replay/out.txt" || fail "the replay's text differs from the window run's"
echo "ok: a storm of $edges key edges replays hash for hash over $last refreshes, the results included"

# ---- Stop signals from each state -----------------------------------------
# name, signal, seconds before it, then the run's arguments.
mkdir -p "$work/fifo-data"
cp "$data"/* "$work/fifo-data/"
rm "$work/fifo-data/alku2.pcx"
mkfifo "$work/fifo-data/alku2.pcx"
printf 'wait 5\npress Space\nwait 100000000\n' >"$work/menu.txt"
printf 'wait 5\npress Space\nwait 200\npress Enter\nwait 70\nhold Enter 3\nwait 100000000\n' >"$work/play.txt"
rows=(
  "title    INT  1.0 --data-dir $data"
  "menu     TERM 3.5 --data-dir $data --input $work/menu.txt"
  "play     HUP  4.3 --data-dir $data --input $work/play.txt"
  "play     QUIT 4.3 --data-dir $data --input $work/play.txt"
  "fifo     TERM 1.0 --data-dir $work/fifo-data"
)
declare -A row_game
for i in "${!rows[@]}"; do
  read -r name signal delay args <<<"${rows[$i]}"
  # shellcheck disable=SC2086
  start_game "$work/signal-$i" $args
  row_game[$i]=$game
done
sleep 1.0
elapsed=1.0
# The rows run side by side; each gets its signal at its own moment.
for delay in 1.0 3.5 4.3; do
  sleep "$(awk -v a="$delay" -v b="$elapsed" 'BEGIN { print a - b }')"
  elapsed=$delay
  for i in "${!rows[@]}"; do
    read -r name signal row_delay args <<<"${rows[$i]}"
    [ "$row_delay" = "$delay" ] || continue
    game=${row_game[$i]}
    since=$(now_ms)
    kill -"$signal" "$game"
    await_end "$since" "SIG$signal in the $name state"
    [ "$status" -eq 0 ] || fail "SIG$signal in the $name state: status $status: $(cat "$work/signal-$i/err.txt")"
    whole_log "$work/signal-$i/run.hash" || fail "SIG$signal in the $name state cut the hash log"
    echo "ok: SIG$signal in the $name state ended the run in $took ms"
  done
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
  wait "$game" || true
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
  window=$(DISPLAY=$display timeout 20 xdotool search --sync --pid "$game" --name '^Quorvane$' | head -n1) ||
    fail "no window appeared"
  sleep 0.$((round * 3))
  since=$(now_ms)
  DISPLAY=$display xdotool windowkill "$window"
  await_end "$since" "xdotool windowkill (round $round)"
  [ "$status" -eq 1 ] || fail "windowkill: status $status, not 1"
  grep -q 'lost the connection to the display' "$work/windowkill-$round/err.txt" || fail "windowkill: no word of it"
  whole_log "$work/windowkill-$round/run.hash" || fail "windowkill cut the hash log"
  echo "ok: windowkill ended the run in $took ms (round $round)"
done
for round in 1 2; do
  start_server
  start_game "$work/serverkill-$round" --data-dir "$data"
  DISPLAY=$display timeout 20 xdotool search --sync --pid "$game" --name '^Quorvane$' >/dev/null || fail "no window appeared"
  sleep 0.$((round * 4))
  since=$(now_ms)
  kill -KILL "$server"
  await_end "$since" "the X server killed (round $round)"
  [ "$status" -eq 1 ] || fail "the X server killed: status $status, not 1"
  whole_log "$work/serverkill-$round/run.hash" || fail "the X server's end cut the hash log"
  echo "ok: the X server's end ended the run in $took ms (round $round)"
done
