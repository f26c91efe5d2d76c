#!/usr/bin/env bash
# The window's two ways onto X11 show the same pixels. The same still title
# picture, at scale 1 (320 x 240, rows blended to 4:3) and after Alt+Enter
# covers the 640 x 480 display (a new size: a new shared image), read back
# with xwd from three runs that must agree pixel for pixel:
#   shm   — Xvfb with MIT-SHM: the program's own shared-memory presenter,
#           which says nothing on stderr about how it draws;
#   off   — the same server, QUORVANE_X11_SHM=0: SDL's window surface, and
#           stderr says why;
#   noshm — Xvfb without MIT-SHM: SDL's window surface, stderr naming the
#           missing extension.
# Exit 77 (skipped) without Xvfb, xdotool, xwd or xwininfo, or without the data set.
set -euo pipefail
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh" "$1" "$2"
xvfb_test Xvfb xdotool xwd xwininfo

# The window's pixels alone (xwd's header holds its name and place): the last
# width * height 32-bit words of the dump.
grab() {
  local size w h
  size=$(xwininfo -id "$window" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w, h}')
  read -r w h <<<"$size"
  if [ "$w" != "$2" ] || [ "$h" != "$3" ]; then fail "the window is ${w}x$h, not $2x$3"; fi
  xwd -silent -id "$window" | tail -c $((w * h * 4)) >"$1"
}
covers() { xwininfo -id "$window" | grep -q 'Width: 640' && xwininfo -id "$window" | grep -q 'Height: 480'; }

# run NAME XVFB_ARGS...: the title, windowed and then covering the display.
run() {
  local name=$1
  shift
  xvfb_start 640x480x24 "" "$@"
  rm -rf "$work/config"
  window_run
  wait_tick 200  # the title stands still from tick 140, waiting for a key
  sleep 0.2      # and the refresh after the hash log's line has gone out
  grab "$work/$name-window.bin" 320 240
  xdotool key alt+Return
  wait_for "the window covering the display" covers
  wait_tick $(($(log_tick) + 20))
  sleep 0.2
  grab "$work/$name-full.bin" 640 480
  stop_game
  cp "$game_dir/err.txt" "$work/$name-err.txt"
  kill -KILL "$server" 2>/dev/null || true
}

run shm
if grep -q 'goes through SDL' "$work/shm-err.txt"; then fail "the shared-memory presenter was not used: $(cat "$work/shm-err.txt")"; fi
export QUORVANE_X11_SHM=0
run off
grep -q 'x11: the picture goes through SDL: QUORVANE_X11_SHM=0' "$work/off-err.txt" ||
  fail "QUORVANE_X11_SHM=0 was not told on stderr: $(cat "$work/off-err.txt")"
unset QUORVANE_X11_SHM
run noshm -extension MIT-SHM
grep -q 'x11: the picture goes through SDL: the X server has no MIT-SHM' "$work/noshm-err.txt" ||
  fail "a server without MIT-SHM was not told on stderr: $(cat "$work/noshm-err.txt")"

for way in off noshm; do
  for shot in window full; do
    cmp -s "$work/shm-$shot.bin" "$work/$way-$shot.bin" ||
      fail "the $shot picture through SDL ($way) differs from the shared-memory one"
  done
done
# A picture, not an empty window: the title has more than one colour.
[ "$(od -An -v -tx4 -w4 "$work/shm-window.bin" | sort -u | wc -l)" -gt 8 ] || fail "the window showed no picture"
echo "ok: the shared-memory presenter and SDL's path show the same pixels, windowed and covering the display"
