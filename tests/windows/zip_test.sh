#!/usr/bin/env bash
# The Windows ZIP as a player gets it: unpacked into a folder of its own and
# started, under Wine, from another folder, it finds its data set beside the
# program and replays its bundled demo to tests/e2e/demo.hashes; the program
# needs no DLL but Windows' own; and every file the README links to is in it.
#   zip_test.sh ZIP SOURCE_DIR
set -euo pipefail
zip=$(realpath "$1") source=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-zip.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir "$work/unpacked" "$work/elsewhere"
(cd "$work/unpacked" && timeout 60 cmake -E tar xf "$zip") || fail "the ZIP does not unpack"
folder=$work/unpacked/$(basename "$zip" .zip)
[ -f "$folder/quorvane.exe" ] || fail "the ZIP has no $(basename "$folder")/quorvane.exe"

# Only Windows' own DLLs (and the C runtime every Windows has).
dlls=$(timeout 60 x86_64-w64-mingw32-objdump -p "$folder/quorvane.exe" | sed -n 's/^\tDLL Name: //p' | tr '[:upper:]' '[:lower:]')
for dll in $dlls; do
  case $dll in
    advapi32.dll | gdi32.dll | imm32.dll | kernel32.dll | msvcrt.dll | ole32.dll | oleaut32.dll | setupapi.dll | \
      shell32.dll | user32.dll | version.dll | winmm.dll | dinput8.dll | cfgmgr32.dll) ;;
    *) fail "quorvane.exe needs $dll, which Windows does not bring" ;;
  esac
done

while read -r link; do
  [ -e "$folder/$link" ] || fail "the README links to $link, which the ZIP has not got"
done < <(grep -oE '\]\([^)#:]+\)' "$source/README.md" | sed -E 's/^\]\(//; s/\)$//' | sort -u)

cd "$work/elsewhere"
status=0
timeout 60 "$source/tools/windows/wine.sh" "$folder/quorvane.exe" --headless --input "$folder/data/demo.txt" \
  --hash-log demo.hashes >/dev/null 2>stderr.txt || status=$?
[ "$status" = 0 ] || fail "the unpacked program ended with status $status: $(cat stderr.txt)"
cmp -s demo.hashes "$source/tests/e2e/demo.hashes" || fail "the unpacked program's demo differs from tests/e2e/demo.hashes"
echo "the ZIP: unpacked, its program ran the demo from another folder; $(du -k "$zip" | cut -f1) KiB"
