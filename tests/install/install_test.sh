#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a packager gets:
# the layout, the desktop entry and metainfo, and that the installed binary runs
# a headless script from an empty working directory on the installed data.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null

for f in bin/quorvane share/quorvane/QUORVA.INI share/quorvane/alku2.pcx share/quorvane/menu.pcx \
         share/quorvane/zazid2.pcx share/quorvane/loppu.pcx share/quorvane/bold.fnt \
         share/applications/quorvane.desktop share/man/man6/quorvane.6 \
         share/metainfo/io.github.quorvane.Quorvane.metainfo.xml \
         share/icons/hicolor/32x32/apps/quorvane.png share/icons/hicolor/64x64/apps/quorvane.png \
         share/icons/hicolor/256x256/apps/quorvane.png; do
  [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/quorvane.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/io.github.quorvane.Quorvane.metainfo.xml" >/dev/null
fi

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
echo "install ok"
