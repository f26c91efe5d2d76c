#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a packager gets:
# the layout; the desktop entry, metainfo and icons, and that the validators
# accept them; every link of the installed README; one version everywhere; and
# that the installed binary, moved elsewhere and run from an empty working
# directory, finds its data and its video module and replays the installed demo.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

id=io.github.quorvane.Quorvane
doc=share/doc/quorvane
for f in bin/quorvane share/quorvane/QUORVA.INI share/quorvane/alku2.pcx share/quorvane/menu.pcx \
         share/quorvane/zazid2.pcx share/quorvane/loppu.pcx share/quorvane/bold.fnt \
         share/quorvane/alku2.en.pcx share/quorvane/menu.en.pcx share/quorvane/loppu.en.pcx \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/man/man6/quorvane.6 \
         share/icons/hicolor/scalable/apps/quorvane.svg \
         $doc/README.md $doc/LICENSE $doc/docs/input-scripts.md $doc/data/demo.txt; do
  [ -e "$prefix/$f" ] || fail "missing after install: $f"
done

# Every hicolor PNG is as large as its directory says (48x48 is the size the
# icon theme asks every application for).
for size in 32 48 64 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/quorvane.png
  [ -e "$png" ] || fail "no ${size}x${size} icon"
  got=$(od -An -tu1 -j16 -N8 "$png" | awk '{ printf "%d %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  [ "$got" = "$size $size" ] || fail "the ${size}x${size} icon is $got"
done
if command -v xmllint >/dev/null; then
  xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/quorvane.svg" || fail "the SVG icon is not well-formed"
fi

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refused $id.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli refused the metainfo"
fi
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
# The window's class, so that a desktop matches the running window to its launcher.
grep -qx 'StartupWMClass=quorvane' "$desktop" || fail "the desktop entry names no StartupWMClass=quorvane"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -e "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "the desktop entry's icon '$icon' is not installed"

# The installed README's links lead to installed files.
readme=$prefix/$doc/README.md
links=$(grep -o '](\([^)]*\))' "$readme" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*:' | grep -v '^#' || true)
[ -n "$links" ] || fail "no links found in the README"
for link in $links; do
  [ -e "$prefix/$doc/$link" ] || fail "the installed README links to $link, which is not installed"
done
grep -q 'data/demo.txt' <<<"$links" || fail "the README does not link the bundled demo"

# One version: the program's, the manual page's, the newest release of the
# metainfo; and its first two numbers in the credits (below).
version=$("$prefix/bin/quorvane" --version | sed -n 's/^quorvane //p')
[ -n "$version" ] || fail "no version from --version"
grep -q "^\.TH QUORVANE 6 .* \"quorvane $version\"" "$prefix/share/man/man6/quorvane.6" ||
  fail "the manual page is not of version $version: $(head -n1 "$prefix/share/man/man6/quorvane.6")"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | sed 's/.*="//; s/"$//')
[ "$newest" = "$version" ] || fail "the metainfo's newest release is $newest, the program is $version"
# The metainfo's screenshots are the README's pictures at this version's tag:
# a picture renamed or removed, or a release that kept the last one's tag,
# would show software centres a missing or an old picture.
shots=$(sed -n 's:.*<image[^>]*>\([^<]*\)</image>.*:\1:p' "$metainfo")
[ -n "$shots" ] || fail "the metainfo has no screenshots"
grep -q '<screenshot type="default">' "$metainfo" || fail "the metainfo names no default screenshot"
for url in $shots; do
  case $url in
    https://*/v"$version"/docs/screenshots/*.png) ;;
    *) fail "the screenshot $url is not a picture of docs/screenshots/ at the tag v$version" ;;
  esac
  [ -e "$prefix/$doc/docs/screenshots/${url##*/}" ] || fail "the screenshot $url is not one of docs/screenshots/"
done

# A relocated prefix still finds its data: move it, run from an empty directory.
mv "$prefix" "$work/moved"
mkdir "$work/empty"
cd "$work/empty"
printf 'wait 5\npress Enter\nwait 200\n' > "$work/script.txt"
set +e
"$work/moved/bin/quorvane" --headless --input "$work/script.txt" >"$work/out" 2>"$work/err"
code=$?
set -e
grep -q "Quorvane Start up" "$work/out" || { echo "no start-up lines:"; cat "$work/out" "$work/err"; exit 1; }
if grep -q "missing\|Can't find" "$work/out"; then echo "data not found:"; cat "$work/out"; exit 1; fi
[ "$code" = 3 ] || { echo "expected the script to run out (3), got $code"; cat "$work/err"; exit 1; }
# In English the installed game shows the English title, another picture.
for language in "fi" "en"; do
  "$work/moved/bin/quorvane" --headless --input "$work/script.txt" --language "$language" \
    --hash-log "$work/$language.hash" >/dev/null 2>&1 || true
done
[ "$(head -1 "$work/fi.hash")" != "$(head -1 "$work/en.hash")" ] || fail "the English title is the Finnish picture"

# A build that makes videos installs its module, and the relocated program
# loads it for a --video run. The program itself needs none of FFmpeg's
# libraries: a start without --video never loads them.
if [ -e "$build_dir/quorvane-video.so" ]; then
  [ -n "$(find "$work/moved" -name quorvane-video.so)" ] || fail "the video module is not installed"
  if command -v ldd >/dev/null && ldd "$work/moved/bin/quorvane" | grep -q libav; then
    fail "the program links FFmpeg's libraries itself"
  fi
  set +e
  "$work/moved/bin/quorvane" --headless --input "$work/script.txt" --video "$work/empty/run.mkv" \
    >"$work/out" 2>"$work/err"
  code=$?
  set -e
  [ "$code" = 3 ] || { echo "the --video run ended with $code"; cat "$work/err"; exit 1; }
  # A Matroska file begins with EBML's magic.
  [ "$(od -An -tx1 -N4 "$work/empty/run.mkv" | tr -d ' ')" = 1a45dfa3 ] || fail "the --video run made no .mkv"
  rm "$work/empty/run.mkv"
fi

# The installed demo, as the README tells a player to run it, plays to its quit.
set +e
"$work/moved/bin/quorvane" --headless --input "$work/moved/$doc/data/demo.txt" >"$work/out" 2>"$work/err"
code=$?
set -e
[ "$code" = 0 ] || { echo "the installed demo ended with $code"; cat "$work/err"; exit 1; }
grep -q "^Quorvanein versio ${version%.*}$" "$work/out" || fail "the credits are not of version ${version%.*}"
echo "install ok"
