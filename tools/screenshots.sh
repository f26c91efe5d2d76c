#!/usr/bin/env bash
# Regenerates the screenshots in docs/screenshots/ from a headless run of the
# game on the generated data set: the title, the main menu, the options screen,
# the code box, a level intro, a moment of play and the end picture; and the
# same run in English for its title, main menu and end picture (title-en.png,
# menu-en.png, end-en.png).
#   tools/screenshots.sh [BUILD_DIR]     (default: build/release)
# Build first (cmake --preset release && cmake --build build/release).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
bin=$build/quorvane
data=$build/data
if [ ! -x "$bin" ] || [ ! -f "$data/zazid2.pcx" ]; then
  echo "screenshots: no game or data set in $build; build it first" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/
# With the retrace wait on (QUORVA.INI), a frame of play is one refresh tick.
cat > "$work/script.txt" <<'SCRIPT'
wait 10
shot title.png
press Space
wait 200
shot menu.png
# Options: the hardest start (length 70), so the worm is long at once.
press Down
press Down
press Enter
wait 10
press Enter
press Enter
wait 5
shot options.png
press b
wait 20
# The code of level 4, typed into the code box.
press Up
press Enter
wait 10
type 5163
wait 5
shot code.png
press Enter
wait 30
shot intro.png
hold Enter 2
# Right along the floor, up through the gap between the bars.
wait 98
hold Left 18
wait 80
shot play.png
hold Esc 3
wait 300
shot end.png
SCRIPT

# Runs the script in $work/$1 in the language $1.
shoot() {
  local status=0
  mkdir -p "$work/$1"
  cp "$work/script.txt" "$work/$1/"
  (cd "$work/$1" && "$bin" --headless --input script.txt --data-dir "$work" --language "$1" \
    >/dev/null 2>"$work/stderr.txt") || status=$?
  # Exit status 3: the script has run out, which is how this run is meant to end.
  if [ "$status" != 3 ]; then
    echo "screenshots: quorvane --language $1 ended with status $status" >&2
    cat "$work/stderr.txt" >&2
    exit 1
  fi
}
shoot "fi"
shoot "en"
mkdir -p "$root/docs/screenshots"
for shot in title menu options code intro play end; do
  cp "$work/fi/$shot.png" "$root/docs/screenshots/$shot.png"
done
for shot in title menu end; do
  cp "$work/en/$shot.png" "$root/docs/screenshots/$shot-en.png"
done
echo "screenshots: docs/screenshots/{title,menu,options,code,intro,play,end}.png and {title,menu,end}-en.png"
