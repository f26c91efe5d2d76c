#!/usr/bin/env bash
# --video beside play in a real X window, with a pause in the run: start the
# game under Xvfb with a lossless video, go past the title, hold the game with
# Pause for a second and a half, play on (Down in the menu), and stop it with
# SIGTERM. The video has one frame per refresh of the hash log and none for
# the paused time, and its frames are those of the video of the headless
# replay of the run's recording, pixel for pixel. Then an .mp4 and a .webm of
# window runs stopped early by SIGTERM: every refresh is in each.
# Exit 77 (skipped) without Xvfb, xdotool or ffmpeg, or without the data set.
set -euo pipefail
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh" "$1" "$2"
xvfb_test Xvfb xdotool ffmpeg ffprobe
xvfb_start 1024x768x24

window_run --video live.mkv --video-scale 1

to_menu
xdotool key --delay 60 Pause
held=$(log_tick)
sleep 1.5                     # held: no refresh, so no frame
[ "$(log_tick)" -le $((held + 2)) ] || fail "time ran during the pause: ticks $held to $(log_tick)"
xdotool key --delay 60 Pause
wait_tick $((held + 35))
press Down
wait_tick $((pressed + 35))

stop_game

# The frames of a video, and their pixels' digest (the first N frames when told).
frames() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
pixels() { ffmpeg -v error -i "$1" ${2:+-frames:v "$2"} -f rawvideo -pix_fmt rgb24 - | md5sum | cut -d' ' -f1; }

last=$(log_tick)
live_frames=$(frames "$work/live/live.mkv")
[ "$live_frames" -eq "$last" ] || fail "the window run's video has $live_frames frames for $last refreshes"
logged=$(( last * 1000 / 70 ))
[ $((lived - logged)) -ge 1200 ] || fail "the run's $lived ms hold only $logged ms of refreshes: no pause in it?"

replay_rec "$work/live/run.rec" --video replay.mkv --video-scale 1
same_end
replay_frames=$(frames "$work/replay/replay.mkv")
[ "$replay_frames" -eq "$last" ] || fail "the replay's video has $replay_frames frames, the window run's $last"
[ "$(pixels "$work/live/live.mkv")" = "$(pixels "$work/replay/replay.mkv")" ] ||
  fail "the window run's video differs from the replay's in its $last frames"
echo "ok: $last frames for $last refreshes in a $lived ms run with a pause, alike in the replay's video"

# An .mp4 and a .webm of the window at its own 1280x960, stopped by SIGTERM
# while their encoders still hold frames (a .webm has written little or
# nothing yet): every refresh up to the stop is in each, whole, and the old
# file at its path was left alone until it was finished.
old="the player's old video"
for video in live.mp4 live.webm; do
  echo "$old" >"$work/live/$video"
  window_run --video "$video"
  wait_tick 250
  echo "$old" | cmp -s - "$work/live/$video" || fail "the old $video was replaced before the new one was finished"
  stop_game
  last=$(log_tick)
  stopped_frames=$(frames "$work/live/$video")
  [ "$stopped_frames" -eq "$last" ] || fail "the stopped window run's $video has $stopped_frames frames for $last refreshes"
  errors=$(ffmpeg -v error -i "$work/live/$video" -f null - 2>&1 | head -n3)
  [ -z "$errors" ] || fail "the stopped window run's $video doesn't decode: $errors"
  echo "ok: a window run's $video stopped by SIGTERM holds its $last refreshes"
done
