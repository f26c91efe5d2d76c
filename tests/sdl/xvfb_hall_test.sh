#!/usr/bin/env bash
# The hall of fame in a real X window: a game played from the menu until the
# worm meets a wall is kept once its check has passed, and the kept file
# proves itself with --verify; the menu's Export copies it beside the
# screenshots and its Watch plays it in a second window to its end. An edited
# copy is put beside it; the window's menu (F1, its Hall of fame row, the first
# game, Delete, Enter again)
# deletes the good one and leaves the edited one, which --scores refuses
# with its reason.
# Exit 77 (skipped) without Xvfb or xdotool, or without the data set.
set -euo pipefail
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../support/xvfb.sh" "$1" "$2"
xvfb_test Xvfb xdotool
xvfb_start 1024x768x24

window_run --language en
to_menu
hall=$work/xdg/quorvane/hall

# A new game; Enter held past the intro, then no key until the crash.
press Return
wait_tick $((pressed + 60))
xdotool keydown Return
sleep 0.2
xdotool keyup Return
kept() { compgen -G "$hall/run-*.txt" >/dev/null; }
wait_for "the game kept in $hall" kept
record=$(compgen -G "$hall/run-*.txt")
grep -q "not kept" "$work/live/err.txt" && fail "the game was not kept"
score=$(sed -n 's/^# record-score //p' "$record")
[ "$score" -gt 0 ] || fail "the record has no score"
verify=$(env XDG_DATA_HOME="$work/xdg" "$quorvane" --verify "$record" --data-dir "$data")
case $verify in
  *", score $score, matched") ;;
  *) fail "--verify does not prove the record's score $score: $verify" ;;
esac

# The menu's Hall of fame (the row above Quit), its first game: Export copies
# it beside the screenshots; Watch plays it in a window of its own to its end,
# and the menu is there after it.
copy=$work/xdg/quorvane/screenshots/$(basename "$record")
xdotool key --delay 60 F1 Up Up Return Return Down Return
wait_for "the record exported to $copy" sh -c "[ -e '$copy' ]"
cmp -s "$record" "$copy" || fail "the exported copy differs from the record"
xdotool key --delay 60 Up Return
wait_for "the watch's window at the recording's end" grep -q "input ended at tick" "$work/live/err.txt"
# Back to the first window, which the watch's took the focus from.
xdotool windowfocus --sync "$window"
xdotool key --delay 60 Escape Escape Escape
sed "s/^# record-score .*/# record-score 99999990/" "$record" >"$hall/run-edited.txt"

# The first game again, Delete twice.
xdotool key --delay 60 F1 Up Up Return Return Down Down Return Return
wait_for "the record deleted from the menu" sh -c "[ ! -e '$record' ]"
[ -e "$hall/run-edited.txt" ] || fail "the refused file went too"
xdotool key --delay 60 F1
stop_game

env XDG_DATA_HOME="$work/xdg" "$quorvane" --scores >"$work/scores.txt" 2>"$work/scores.err"
grep -q "empty" "$work/scores.txt" || fail "the table still lists a game: $(cat "$work/scores.txt")"
grep -q "run-edited.txt refused: it has been changed since it was kept" "$work/scores.err" ||
  fail "--scores did not refuse the edited file: $(cat "$work/scores.err")"
echo "ok: kept with score $score, proved, exported, watched, deleted from the menu"
