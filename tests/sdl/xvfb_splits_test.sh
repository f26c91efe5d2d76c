#!/usr/bin/env bash
# The splits never reach the program's outputs: the bundled recording played
# in a real X window twice, first without the split timer and an empty hall
# of fame, then with the timer and the hall the first run filled (so the
# second run's level end and game ends have bests to tell and its corner a
# timer to draw). Both runs give the same hash log, the same shot and, where
# the video module is built, a video of the same pixels; the games of both
# are kept, proved.
# Exit 77 (skipped) without Xvfb or xdotool, or without the data set.
set -euo pipefail
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh" "$1" "$2"
xvfb_test Xvfb xdotool
demo=$(realpath "$(dirname "$0")/../../data/demo.txt")
xvfb_start 1024x768x24
XVFB_DEADLINE=150

video=()
if command -v ffmpeg >/dev/null && "$quorvane" --help | grep -q -- '--video FILE'; then
  video=(--video run.mkv --video-scale 1)
fi
pixels() { ffmpeg -v error -i "$1" -f rawvideo -pix_fmt rgb24 - | md5sum | cut -d' ' -f1; }

# The demo in the window to its end (its last key quits from the menu), in $work/$1.
play_demo() {
  local dir=$1 status=0
  shift
  window_run --input "$demo" --shot-at 5000:play.png "${video[@]}" "$@"
  game=
  wait_for "the demo's end in the window" ended "$game_pid"
  wait "$game_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the demo in the window ended with status $status: $(cat "$work/live/err.txt")"
  grep -q "not kept" "$work/live/err.txt" && fail "a game was not kept: $(cat "$work/live/err.txt")"
  rm -rf "${work:?}/$dir"
  mv "$work/live" "$work/$dir"
}

hall=$work/xdg/quorvane/hall
play_demo off --no-split-timer
kept=$(find "$hall" -name 'run-*.txt' | wc -l)
[ "$kept" -ge 4 ] || fail "the first run kept $kept games, not the demo's four"
play_demo on --split-timer
[ "$(find "$hall" -name 'run-*.txt' | wc -l)" -eq $((kept * 2)) ] || fail "the second run's games were not all kept"

cmp -s "$work/off/run.hash" "$work/on/run.hash" || fail "the hash logs differ with the split timer on"
cmp -s "$work/off/play.png" "$work/on/play.png" || fail "the shots differ with the split timer on"
if [ ${#video[@]} -gt 0 ]; then
  [ "$(pixels "$work/off/run.mkv")" = "$(pixels "$work/on/run.mkv")" ] || fail "the videos differ with the split timer on"
fi
echo "ok: the same hash log ($(wc -l <"$work/on/run.hash") lines), shot${video:+ and video} with the splits on and off"
