#!/usr/bin/env bash
# The pause in a real X window: start the game under Xvfb, go past the title,
# then
#   - press Pause: two F12 shots a second apart report the same tick, Down
#     pressed meanwhile never reaches the game, and the shots are the game's own
#     picture (no pause sign); Pause again, and time runs on;
#   - move the focus to another window for two seconds and back: logical time
#     stood still for most of it;
#   - the window carries the 64x64 icon;
# and stop it with SIGTERM. The hash log lacks the paused seconds, and the
# run's recording, replayed headless, gives the window run's hash for every
# refresh and its picture at the paused tick.
# Exit 77 (skipped) without Xvfb, xdotool or xprop, or without the data set.
set -euo pipefail
quorvane=$(realpath "$1")
data=$(realpath "$2")

for tool in Xvfb xdotool xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -e "$data/QUORVA.INI" ] || { echo "skipped: no data set in $data"; exit 77; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${QUORVANE_KEEP_TEST_DIR:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/err.txt" ] && sed 's/^/  stderr: /' "$work/err.txt"; exit 1; }

# Xvfb picks a free display itself and says which once it is ready.
exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY

mkdir "$work/live"
(cd "$work/live" && exec env CI=true SDL_VIDEODRIVER=x11 XDG_DATA_HOME="$work/xdg" XDG_CONFIG_HOME="$work/config" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$quorvane" \
  --data-dir "$data" --scale 1 --record live.rec --hash-log live.hash >"$work/out.txt" 2>"$work/err.txt") &
game_pid=$!
pids+=("$game_pid")
launched=$(date +%s%N)
window=$(timeout 20 xdotool search --sync --name '^Quorvane$' | head -n1) || fail "no window appeared"
xdotool windowfocus --sync "$window"

key() { xdotool key --delay 60 "$@"; }
# Takes an F12 shot and prints the tick it reports.
shot_tick() {
  local name tick=
  name=$(printf 'quorvane-%04d.png' $(($(grep -c 'screenshot ' "$work/err.txt") + 1)))
  key F12
  for _ in $(seq 50); do
    tick=$(sed -n "s/.*screenshot .*$name (tick \([0-9]*\)).*/\1/p" "$work/err.txt")
    [ -n "$tick" ] && break
    sleep 0.1
  done
  [ -n "$tick" ] || fail "F12 shot $name did not report its tick"
  echo "$tick"
}

sleep 2; key space  # the title waits for any key
sleep 2.5

key Pause
sleep 0.3
paused=$(shot_tick)
key Down            # held back by the pause
sleep 1
still=$(shot_tick)
[ "$paused" = "$still" ] || fail "logical time ran during the pause: ticks $paused and $still"
key Pause
sleep 0.5
after=$(shot_tick)
[ "$after" -gt "$still" ] || fail "time did not run on after the pause (tick $after)"

# Another window takes the focus for two seconds.
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
before=$(shot_tick)
start=$(date +%s%N)
xdotool windowfocus --sync "$root"
sleep 2
xdotool windowfocus --sync "$window"
sleep 0.3
back=$(shot_tick)
wall=$(( ($(date +%s%N) - start) / 1000000 ))
ran=$(( (back - before) * 1000 / 70 ))
[ "$wall" -ge 2000 ] || fail "the focus test took $wall ms"
[ $((wall - ran)) -ge 1200 ] || fail "logical time ran while the window was without focus ($ran ms of $wall ms)"

icon=$(xprop -id "$window" _NET_WM_ICON)
[[ $icon == *"Icon (64 x 64)"* ]] || fail "the window has no 64x64 icon: $icon"

kill -TERM "$game_pid"
lived=$(( ($(date +%s%N) - launched) / 1000000 ))
status=0
wait "$game_pid" || status=$?
[ "$status" -eq 0 ] || fail "SIGTERM ended the window run with exit $status"

rec=$work/live/live.rec
if grep -q 'Down\|Pause\|F12' "$rec"; then fail "a key of the pause reached the game: $(cat "$rec")"; fi

mkdir "$work/replay"
{ cat "$rec"; echo "wait 300"; } >"$work/replay/live.rec"
(cd "$work/replay" && "$quorvane" --headless --data-dir "$data" --input live.rec --hash-log replay.hash \
  --shot-at "$paused:replay.png" >/dev/null 2>&1) || true
cmp -s "$work/xdg/quorvane/screenshots/quorvane-0001.png" "$work/replay/replay.png" ||
  fail "the shot taken during the pause is not the game's picture at tick $paused"
last=$(tail -n1 "$work/live/live.hash" | cut -d' ' -f1)
[ "$last" -gt "$back" ] || fail "the window run's hash log ends at tick $last"
# About three and a half seconds of the run were paused: the hash log lacks them.
logged=$(( last * 1000 / 70 ))
[ $((lived - logged)) -ge 2500 ] || fail "the hash log covers $logged ms of a $lived ms run with pauses in it"
diff "$work/live/live.hash" <(awk -v last="$last" '$1 <= last' "$work/replay/replay.hash") >/dev/null ||
  fail "the replay's refresh hashes differ from the window run's"
echo "ok: paused at tick $paused, focus away ${wall} ms with ${ran} ms of game time," \
  "$logged ms of $lived ms logged, $last refreshes replayed alike"
