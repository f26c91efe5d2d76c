#!/usr/bin/env bash
# The Windows program in a real window: under Wine and Xvfb, the bundled demo
# plays at the game's own pace in an SDL window of Wine's X11 driver and is
# stopped with Ctrl+C (the SIGINT Wine hands the program as CTRL_C_EVENT) once
# it is 350 refreshes in. Every refresh the window run got through hashes as
# the demo's own (tests/e2e/demo.hashes), and its recording ends on the signal.
# The window lives on a Wine desktop of its own (explorer /desktop=…): the
# stage's wineserver made its default desktop without a display. The exit
# status is then the desktop's, not the game's: windows.program checks the
# status of a stop by Ctrl+C.
# Exit 77 (skipped) without Xvfb or xdotool.
#   window_test.sh QUORVANE.EXE DATA_DIR SOURCE_DIR
set -euo pipefail
quorvane=$(realpath "$1") data=$(realpath "$2") source=$(realpath "$3")
# shellcheck source=tests/support/xvfb.sh
source "$source/tests/support/xvfb.sh"
xvfb_require Xvfb xdotool
xvfb_start 1024x768x24
# Z:\ is Wine's drive of the Unix root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

game_dir=$work/live
mkdir -p "$game_dir"
cd "$game_dir"
hashes=$(windows_path "$game_dir/run.hash")
# CI=true: no message box that waits for a click.
CI=true "$source/tools/windows/wine.sh" explorer /desktop=quorvane-test,800x600 "$(windows_path "$quorvane")" \
  --data-dir "$(windows_path "$data")" --input "$(windows_path "$source/data/demo.txt")" --hash-log "$hashes" \
  --record "$(windows_path "$game_dir/run.rec")" >out.txt 2>err.txt &
desktop=$!
games+=("$desktop")

# The game's own process: the program itself, its command line naming this
# run's hash log (Wine's launcher has both in its arguments).
game_process() {
  local pid
  for pid in $(pgrep -f 'quorvane\.exe --data-dir' || true); do
    if [ "$(head -z -n 1 "/proc/$pid/cmdline" 2>/dev/null | tr -d '\0')" = "$(windows_path "$quorvane")" ] &&
      tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "--hash-log $hashes"; then
      game=$pid
      return 0
    fi
  done
  return 1
}
wait_for "the game's process under Wine" game_process
games+=("$game")
window_shown() { xdotool search --name '^Quorvane$' >/dev/null; }
wait_for "the game's window" window_shown
wait_tick 350
kill -INT "$game"
wait_for "the end of the run after Ctrl+C" ended "$game"
game=

tail -n 1 run.rec | grep -qE '^end [0-9]+ signal [0-9a-f]{16}$' || fail "the recording does not end on the signal: $(tail -n 1 run.rec)"
lines=$(wc -l <run.hash)
[ "$lines" -ge 350 ] || fail "the window run hashed only $lines refreshes"
[ "$(tail -c 1 run.hash | od -An -c | tr -d ' ')" = '\n' ] || fail "the window run's hash log is cut short"
head -n "$lines" "$source/tests/e2e/demo.hashes" | cmp -s - run.hash ||
  fail "the window run's $lines refreshes differ from the demo's hashes"
wait_for "Wine's desktop closing after the game" ended "$desktop"
echo "the Windows program in a window: $lines refreshes of the demo, as tests/e2e/demo.hashes has them"
