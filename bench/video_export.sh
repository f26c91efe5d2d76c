#!/usr/bin/env bash
# What --video costs a headless replay: the bundled demo (data/demo.txt, 6521
# refreshes, 93 s of play) replayed plainly and exported to each kind of video,
# side by side in one run. Prints one line per export: seconds of wall time,
# times real time, and the file's size.
#
# Usage: bench/video_export.sh QUORVANE DATA_DIR [RUNS]
#   RUNS: how many times each is run (default 3); the fastest counts.
# A shared machine moves the figures: compare lines of the same run.
set -euo pipefail
quorvane=$1
data=$2
runs=${3:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
demo=$here/data/demo.txt
# 6521 refreshes of 800 x 449 dots at 25.175 MHz.
real_seconds=$(awk 'BEGIN { printf "%.3f", 6521 * 359200 / 25175000 }')

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fastest of $runs runs of quorvane with the given options, in seconds.
fastest() {
  local best="" start end t
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    "$quorvane" --headless --input "$demo" --data-dir "$data" "$@" >/dev/null
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

report() {
  local name=$1 file=$2
  shift 2
  local t size=-
  t=$(fastest "$@")
  [ -z "$file" ] || size=$(stat -c %s "$file")
  awk -v n="$name" -v t="$t" -v r="$real_seconds" -v s="$size" \
    'BEGIN { printf "%-34s %7.3f s %7.1fx real time  %s bytes\n", n, t, r / t, s }'
}

echo "demo: 6521 refreshes, $real_seconds s at 70.086 Hz; fastest of $runs runs"
report "plain replay" ""
report ".mkv lossless 320x200 (scale 1)" "$work/v1.mkv" --video "$work/v1.mkv" --video-scale 1
report ".mkv lossless 640x400 (default)" "$work/v2.mkv" --video "$work/v2.mkv"
report ".mp4 H.264 1280x960 (default)" "$work/v.mp4" --video "$work/v.mp4"
report ".webm VP9 1280x960 (default)" "$work/v.webm" --video "$work/v.webm"
