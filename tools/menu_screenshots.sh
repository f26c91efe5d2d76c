#!/usr/bin/env bash
# Redraws the window's menu screenshots in docs/screenshots/ from a live window
# under Xvfb, driven by xdotool and taken with xwd (ffmpeg makes the PNG), at
# 640 x 480 in English: the main screen (window-menu.png), the list of two
# states with their pictures (window-menu-load.png), four with a refused one
# (window-menu-slots.png), the main screen with Undo load after a load from the
# list (window-menu-undo.png), Settings and Keys (window-menu-settings.png,
# window-menu-keys.png).
#   tools/menu_screenshots.sh [BUILD_DIR]     (default: build/release)
# Build first (cmake --preset release -DQUORVANE_SDL=ON && cmake --build build/release).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
if [ ! -x "$build/quorvane" ] || [ ! -f "$build/data/zazid2.pcx" ]; then
  echo "menu_screenshots: no game or data set in $build; build it first" >&2
  exit 1
fi
# shellcheck source=tests/support/xvfb.sh
source "$root/tests/support/xvfb.sh" "$build/quorvane" "$build/data"
for tool in Xvfb xdotool xwd ffmpeg; do
  command -v "$tool" >/dev/null || { echo "menu_screenshots: $tool is not installed" >&2; exit 1; }
done

# Keys for the menu, which never reach the recording: each given a moment.
keys() {
  local k
  for k in "$@"; do
    xdotool key --delay 60 "$k"
    sleep 0.15
  done
}
shot() {
  sleep 0.3
  xwd -silent -id "$window" >"$work/shot.xwd"
  ffmpeg -loglevel error -y -i "$work/shot.xwd" -frames:v 1 "$root/docs/screenshots/$1"
  echo "menu_screenshots: docs/screenshots/$1"
}
notice_gone() { sleep 3.3; }  # "State N saved" lasts 3 s

xvfb_start 1024x768x24
window_run --scale 2 --language en
to_menu
keys F1
shot window-menu.png
keys Escape

states=$work/xdg/quorvane/states
keys F5                      # state 1: the main menu
press Return                 # a new game: its intro
wait_tick $((pressed + 60))
press Return
wait_tick $((pressed + 120))
keys F5                      # state 2: level 1 in play
notice_gone
keys F1 Down Down Return
shot window-menu-load.png
keys Escape Escape

press Left
wait_tick $((pressed + 60))
keys F5                      # state 3, further on
printf 'not a state\n' >"$states/state-0004.txt"
notice_gone
keys F1 Down Down Return
shot window-menu-slots.png

# State 1 loaded from the list: the main screen offers Undo load.
keys Down Down Down Return Return
notice_gone
keys F1 Down Down Down
shot window-menu-undo.png
keys Up Up Up Down Down Down Down Down Down Down Return  # Settings
shot window-menu-settings.png
keys Escape Down Return                                  # Keys
shot window-menu-keys.png
keys Escape Escape
stop_game
