#!/usr/bin/env bash
# Redraws docs/screenshots/window-splits.png, the splits as the window shows
# them: the bundled recording played in a window under Xvfb twice, the first
# run filling a hall of fame of its own, the second with the split timer on,
# shot with xwd in the intro after its completed level (the notice with the
# level's time and its best, the timer in the corner) and made a PNG by ffmpeg.
#   tools/splits_screenshot.sh [BUILD_DIR]     (default: build/release)
# Takes about three minutes: the recording plays at the game's own pace.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
bin=$build/quorvane
data=$build/data
if [ ! -x "$bin" ] || [ ! -f "$data/zazid2.pcx" ]; then
  echo "splits_screenshot: no game or data set in $build; build it first" >&2
  exit 1
fi
for tool in Xvfb xdotool xwd ffmpeg; do
  command -v "$tool" >/dev/null || { echo "splits_screenshot: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
server=
game=
cleanup() {
  if [ -n "$game" ]; then kill -TERM "$game" 2>/dev/null || true; fi
  if [ -n "$server" ]; then kill -TERM "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY

# The demo in a window of its own; `game` is its process.
play() {
  rm -f "$work/run.hash"
  env CI=true SDL_VIDEODRIVER=x11 XDG_DATA_HOME="$work/xdg" XDG_CONFIG_HOME="$work/config" \
    "$bin" --data-dir "$data" --input "$root/data/demo.txt" --language en --scale 2 --no-menu-hint \
    --hash-log "$work/run.hash" "$@" >/dev/null 2>"$work/err.txt" &
  game=$!
}
tick() { awk 'NF == 2 { t = $1 } END { print t + 0 }' "$work/run.hash" 2>/dev/null || echo 0; }

play --no-split-timer
wait "$game"
play --split-timer
until [ "$(tick)" -ge 6045 ]; do
  kill -0 "$game" 2>/dev/null || { echo "splits_screenshot: the run ended early: $(cat "$work/err.txt")" >&2; exit 1; }
  sleep 0.02
done
window=$(xdotool search --pid "$game" --name '^Quorvane$' | head -n1)
xwd -silent -id "$window" >"$work/shot.xwd"
mkdir -p "$root/docs/screenshots"
ffmpeg -v error -y -i "$work/shot.xwd" "$root/docs/screenshots/window-splits.png"
echo "splits_screenshot: docs/screenshots/window-splits.png"
