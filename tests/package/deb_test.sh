#!/usr/bin/env bash
# The Debian package, as a player gets it: built with the package preset and
# checked by lintian (no errors); its Depends: generated from the shared
# libraries. Then, as root only (apt-get install needs it), installed with
# apt-get, run from /usr/games on the bundled demo to tests/e2e/demo.hashes and
# through the video module, its manual page shown by man, its desktop entry and
# metainfo validated, removed and purged; and after that every file it brought,
# and every folder that was not there before it, is gone.
# A quorvane package that is already installed is left alone: the install is
# then skipped with its reason. Every step has a time limit.
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD
work=$(mktemp -d)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then
    echo "removing the package after a failure"
    timeout 120 apt-get purge -y -qq -o DPkg::Lock::Timeout=60 quorvane >/dev/null 2>&1 ||
      timeout 60 dpkg --purge quorvane >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
fail() { echo "FAIL: $*"; exit 1; }
# The game runs in a home of its own, as every test does.
mkdir "$work/home" "$work/config" "$work/data" "$work/cache" "$work/empty"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export DEBIAN_FRONTEND=noninteractive

start=$SECONDS
timeout 900 cmake --workflow --preset package >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log"; fail "the package did not build"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
deb=$source_dir/build/package/quorvane_${version}_amd64.deb
[ -f "$deb" ] || fail "no $deb after the build"
echo "built ${deb#"$source_dir"/} ($(stat -c %s "$deb") bytes) in $((SECONDS - start)) s"

# Depends: comes from dpkg-shlibdeps: the libraries of the window, of zlib
# and, through the video module, of FFmpeg, with versions.
depends=$(dpkg-deb -f "$deb" Depends)
for library in 'libc6' 'libstdc\+\+6' 'libsdl2-2\.0-0' 'zlib1g' 'libavformat[0-9]+' 'libavcodec[0-9]+'; do
  tr ',' '\n' <<<"$depends" | grep -Eq "^ ?${library} \(>= " || fail "Depends: names no ${library//\\/}: $depends"
done

timeout 300 lintian --fail-on error "$deb" >"$work/lintian" 2>&1 ||
  { cat "$work/lintian"; fail "lintian found errors"; }
grep -v 'running with root privileges' "$work/lintian" || true
echo "lintian: no errors"

if [ "$(id -u)" != 0 ]; then
  echo "skipped installing the package: apt-get install needs root"
  exit 0
fi
if dpkg-query -W -f='${Status}\n' quorvane 2>/dev/null | grep -qv 'not-installed'; then
  echo "skipped installing the package: quorvane is installed on this machine already, and stays as it is"
  exit 0
fi

# What the package brings, and which of its paths were there before it.
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$work/contents"
while read -r path; do [ -e "$path" ] || echo "$path"; done <"$work/contents" >"$work/new"

installed=yes
timeout 300 apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb" \
  >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install refused the package"; }
dpkg-query -W -f='${Status}\n' quorvane | grep -qx 'install ok installed' || fail "the package is not installed"
dpkg -L quorvane >"$work/listed"
while read -r path; do
  grep -qxF "$path" "$work/listed" || fail "dpkg -L does not list $path"
  [ -e "$path" ] || fail "$path is not there after the install"
done <"$work/contents"

# The game as a player starts it: by name, with /usr/games in the PATH, from
# a folder of their own.
player_path=/usr/local/bin:/usr/bin:/bin:/usr/games
cd "$work/empty"
status=0
PATH=$player_path timeout 120 quorvane --headless --input /usr/share/doc/quorvane/data/demo.txt \
  --hash-log "$work/demo.hashes" >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] || { cat "$work/err"; fail "the installed game ended the demo with $status"; }
cmp -s "$work/demo.hashes" "$source_dir/tests/e2e/demo.hashes" ||
  fail "the installed game's hash log of the demo is not tests/e2e/demo.hashes"
printf 'wait 5\npress Enter\nwait 100\n' >"$work/script.txt"
status=0
PATH=$player_path timeout 120 quorvane --headless --input "$work/script.txt" --video "$work/run.mkv" \
  >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 3 ] || { cat "$work/err"; fail "the installed game's --video run ended with $status"; }
[ "$(od -An -tx1 -N4 "$work/run.mkv" | tr -d ' ')" = 1a45dfa3 ] || fail "the installed --video made no .mkv"
cd "$source_dir"

page=$(timeout 30 man -w quorvane) || fail "man finds no quorvane page"
[ "$page" = /usr/share/man/man6/quorvane.6.gz ] || fail "man found $page, not the package's page"
MANWIDTH=80 MANPAGER=cat timeout 30 man quorvane >"$work/man" 2>"$work/man.err" ||
  { cat "$work/man.err"; fail "man quorvane failed"; }
grep -q 'quorvane - steer a worm' "$work/man" || fail "man quorvane shows no NAME line: $(head -n 5 "$work/man")"
timeout 30 desktop-file-validate /usr/share/applications/io.github.quorvane.Quorvane.desktop ||
  fail "desktop-file-validate refused the installed desktop entry"
timeout 30 appstreamcli validate --no-net /usr/share/metainfo/io.github.quorvane.Quorvane.metainfo.xml \
  >"$work/appstream" 2>&1 || { cat "$work/appstream"; fail "appstreamcli refused the installed metainfo"; }

timeout 120 apt-get remove -y -qq -o DPkg::Lock::Timeout=120 quorvane >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt-get remove failed"; }
[ ! -e /usr/games/quorvane ] || fail "/usr/games/quorvane is still there after the remove"
# A package without conffiles is gone whole after its remove, and apt, which
# knows a package from a file only through dpkg, then has nothing to purge.
if dpkg-query -W -f='${Status}\n' quorvane 2>/dev/null | grep -qv 'not-installed'; then
  timeout 120 apt-get purge -y -qq -o DPkg::Lock::Timeout=120 quorvane >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; fail "apt-get purge failed"; }
fi
if dpkg-query -W -f='${Status}\n' quorvane 2>/dev/null | grep -qv 'not-installed'; then
  fail "dpkg still knows the package after the purge: $(dpkg-query -W -f='${Status}' quorvane)"
fi
installed=no
while read -r path; do
  [ ! -e "$path" ] || fail "$path is left behind after the purge"
done <"$work/new"
while read -r path; do
  [ -d "$path" ] || [ ! -e "$path" ] || fail "$path is left behind after the purge"
done <"$work/contents"
echo "package ok: installed, ran the demo to its hashes, removed and purged without a trace ($((SECONDS - start)) s)"
