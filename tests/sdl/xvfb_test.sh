#!/usr/bin/env bash
# The real game in a real X window: start it under Xvfb with a Finnish keyboard
# layout and SDL's own choice of driver, send real key events with xdotool (past the title, down the menu into
# the code box, then "1", "ä" and "Ä"), take an F12 screenshot, toggle fullscreen
# with Alt+Enter, and stop it with SIGTERM. The settings file starts with a bad
# line (reported once, skipped) and gets the toggle's line beside it. Then
# check what the window run did against headless runs:
#   - a headless run of the same keys as a script shows the same code box;
#   - the run's own recording, replayed headless, gives the same hash for every
#     refresh and the same picture at the tick of the F12 shot.
# Exit 77 (skipped) without Xvfb, xdotool or setxkbmap, or without the data set.
set -euo pipefail
quorvane=$1
data=$2

for tool in Xvfb xdotool setxkbmap; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -e "$data/QUORVA.INI" ] || { echo "skipped: no data set in $data"; exit 77; }

work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "${QUORVANE_KEEP_TEST_DIR:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/err.txt" ] && sed 's/^/  stderr: /' "$work/err.txt"; exit 1; }

# Xvfb picks a free display itself and says which once it is ready.
exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
setxkbmap "fi"  # -noreset above: the layout outlives this client

# The window run. CI=true keeps a stop's message box away. In a sanitizer
# build leaks are looked for here too; what the system libraries behind SDL
# keep to the end is suppressed by tests/lsan.supp (the asan test preset), and
# the full unwinder gives a leak inside a GL driver unloaded by the end a stack
# through the loaded libraries that the file names.
mkdir "$work/live" "$work/config" "$work/config/quorvane"
printf '# by hand\nscale = banana\n' >"$work/config/quorvane/quorvane.conf"
# SDL chooses the driver itself, as for a player. HOME is empty and stays so:
# everything the run keeps goes under the XDG directories it was given.
mkdir "$work/home"
(cd "$work/live" && exec env -u SDL_VIDEODRIVER CI=true HOME="$work/home" XDG_DATA_HOME="$work/xdg" XDG_CONFIG_HOME="$work/config" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" "$quorvane" \
  --data-dir "$data" --scale 2 --record live.rec --hash-log live.hash >"$work/out.txt" 2>"$work/err.txt") &
game_pid=$!
window=$(timeout 20 xdotool search --sync --name '^Quorvane$' | head -n1) || fail "no window appeared"
xdotool windowfocus --sync "$window"

key() { xdotool key --delay 60 "$@"; }
sleep 2; key space          # the title waits for any key
sleep 2.5; key Down         # the menu has faded in; from "Aloita uusi peli" down to "Salasana"
sleep 0.5; key Return       # the code box
sleep 1; key 1
sleep 0.3; key adiaeresis   # the key right of ö on a Finnish keyboard
sleep 0.3; key Adiaeresis
sleep 0.5; key F12          # a screenshot: not passed to the game
sleep 0.5; key alt+Return   # fullscreen, kept in the settings file
sleep 0.5

kill -TERM "$game_pid"
stopped=$(date +%s%N)
status=0
wait "$game_pid" || status=$?
game_pid=
took=$(( ($(date +%s%N) - stopped) / 1000000 ))
[ "$status" -eq 0 ] || fail "SIGTERM ended the window run with exit $status"
[ "$took" -lt 1000 ] || fail "SIGTERM took $took ms to end the window run"

shot=$work/xdg/quorvane/screenshots/quorvane-0001.png
[ -s "$shot" ] || fail "F12 wrote no screenshot"
tick=$(sed -n 's/.*screenshot .*quorvane-0001.png (tick \([0-9]*\)).*/\1/p' "$work/err.txt")
[ -n "$tick" ] || fail "F12 did not report its tick"
rec=$work/live/live.rec
grep -qx 'down Apostrophe 132' "$rec" || fail "ä did not reach the game as 132: $(cat "$rec")"
grep -qx 'down Apostrophe 142' "$rec" || fail "Ä did not reach the game as 142: $(cat "$rec")"
if grep -q 'F12' "$rec"; then fail "F12 reached the game"; fi

conf=$work/config/quorvane/quorvane.conf
[ "$(grep -c 'quorvane.conf: line 2: scale wants .*, ignored' "$work/err.txt")" = 1 ] ||
  fail "the bad line of the settings file was not reported exactly once"
[ "$(cat "$conf")" = "$(printf '# by hand\nscale = banana\nfullscreen = yes')" ] ||
  fail "Alt+Enter did not add its line and keep the player's: $(cat "$conf")"
[ "$(find "$work/config/quorvane" -mindepth 1 | wc -l)" = 1 ] || fail "the settings write left files behind: $(ls "$work/config/quorvane")"
kept=$(cd "$work" && find home xdg config -type f | sort | tr '\n' ' ')
[ "$kept" = "config/quorvane/quorvane.conf xdg/quorvane/screenshots/quorvane-0001.png " ] ||
  fail "the window run wrote other files than its settings and screenshot: $kept"

# The same keys as a script, with timing of its own: the code box is still.
mkdir "$work/script"
cat >"$work/script/keys.txt" <<'KEYS'
wait 140
press Space
wait 175
press Down
wait 35
press Enter
wait 70
type 1
down Apostrophe 132
up Apostrophe
down LShift
down Apostrophe 142
up Apostrophe
up LShift
wait 35
shot code.png
KEYS
(cd "$work/script" && "$quorvane" --headless --data-dir "$data" --input keys.txt >/dev/null 2>&1) || true
cmp -s "$shot" "$work/script/code.png" || fail "the window's F12 shot differs from the scripted headless run"

# The recording replayed: every refresh hashes alike, and the F12 moment matches.
# The recording ends with the last key; the replay goes on past the live run's end.
mkdir "$work/replay"
{ cat "$rec"; echo "wait 300"; } >"$work/replay/live.rec"
(cd "$work/replay" && "$quorvane" --headless --data-dir "$data" --input live.rec --hash-log replay.hash \
  --shot-at "$tick:replay.png" >/dev/null 2>&1) || true
cmp -s "$shot" "$work/replay/replay.png" || fail "the replay's picture at tick $tick differs from the F12 shot"
last=$(tail -n1 "$work/live/live.hash" | cut -d' ' -f1)
[ "$last" -gt "$tick" ] || fail "the window run's hash log ends at tick $last"
diff "$work/live/live.hash" <(awk -v last="$last" '$1 <= last' "$work/replay/replay.hash") >/dev/null ||
  fail "the replay's refresh hashes differ from the window run's"
echo "ok: window run to the code box matches headless (F12 at tick $tick, $last refreshes compared)"
