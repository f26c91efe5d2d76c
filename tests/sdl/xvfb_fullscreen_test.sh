#!/usr/bin/env bash
# A fullscreen start where no window manager carries fullscreen out (Xvfb
# alone): the window covers the display from the start, at the display's
# place and size, and keeps them; Alt+Enter gives back a bordered window of the
# windowed size (scale 1: 320 x 240), and Alt+Enter again covers the display.
# Exit 77 (skipped) without Xvfb, xdotool, xprop or xwininfo, or without the data set.
set -euo pipefail
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh" "$1" "$2"
xvfb_test Xvfb xdotool xprop xwininfo
xvfb_start 1280x800x24

# The window's place and size as "X Y W H".
geometry() {
  xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
    /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}
is_at() { [ "$(geometry)" = "$*" ]; }
# The decorations the window asks of a window manager by its Motif hints
# ("default" without them: a border).
decorations() {
  local hints
  hints=$(xprop -id "$window" _MOTIF_WM_HINTS | sed -n 's/.*= *[^,]*, *[^,]*, *\([^,]*\),.*/\1/p')
  echo "${hints:-default}"
}

window_run --fullscreen
wait_for "the window covering the display" is_at 0 0 1280 800
wait_tick 30
is_at 0 0 1280 800 || fail "the fullscreen window moved or changed its size: $(geometry)"

xdotool key alt+Return
wait_for "the window at its windowed size" sh -c "xwininfo -id $window | grep -q 'Width: 320' && xwininfo -id $window | grep -q 'Height: 240'"
[ "$(decorations)" != 0x0 ] || fail "the window left fullscreen without its border"
xdotool key alt+Return
wait_for "the window covering the display again" is_at 0 0 1280 800
stop_game
