#!/usr/bin/env bash
# Cross-builds the Windows build's libraries once into build/windows-deps/:
# SDL2 from Debian's own source package, as static libraries for mingw-w64,
# and GoogleTest for the Windows tests from the sources Debian's libgtest-dev
# installs in /usr/src/googletest (with --tests).
# Debian has no mingw SDL2, and the player's apt sources may have no deb-src
# line, so apt is given a sources list and a state folder of its own for the
# one download; the machine's apt configuration is never changed.
#   tools/windows/deps.sh [--tests]   prints the prefix to build against
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD/build/windows-deps
prefix=$root/prefix
sdl_version=2.26.5
sdl_debian_version=2.26.5+dfsg-1
stamp=$prefix/.sdl2-$sdl_version
jobs=$(nproc 2>/dev/null || echo 2)
toolchain=$PWD/cmake/mingw-w64.cmake
mkdir -p "$root"
log=$root/build.log
# A step's output goes to the log; a failure shows its end.
quiet() {
  local status=0
  "$@" >>"$log" 2>&1 || status=$?
  if [ "$status" != 0 ]; then
    tail -n 40 "$log" >&2
    echo "windows deps: '$*' failed with status $status (the whole log: $log)" >&2
    exit 1
  fi
}

# GoogleTest: its version is the installed libgtest-dev's.
build_gtest() {
  local version gtest_stamp
  version=$(dpkg-query -W -f='${Version}' libgtest-dev 2>/dev/null || echo unknown)
  gtest_stamp=$prefix/.gtest-$version
  [ -e "$gtest_stamp" ] && return 0
  [ -d /usr/src/googletest ] || { echo "windows deps: /usr/src/googletest is missing (Debian's libgtest-dev)" >&2; exit 1; }
  echo "windows deps: cross-building GoogleTest $version into $prefix" >&2
  rm -rf "$root/gtest-build"
  quiet timeout 300 cmake -S /usr/src/googletest -B "$root/gtest-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
  quiet timeout 600 cmake --build "$root/gtest-build" -j "$jobs"
  quiet timeout 300 cmake --install "$root/gtest-build"
  touch "$gtest_stamp"
}

if [ -e "$stamp" ]; then
  [ "${1:-}" != --tests ] || build_gtest
  echo "$prefix"
  exit 0
fi
mkdir -p "$root/apt/lists/partial" "$root/src"
# The mirror the machine already uses, from its deb lines.
mirror=$(grep -rhoE '^(URIs:|deb) +https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null |
  grep -oE 'https?://[^ ]+' | head -n 1 || true)
mirror=${mirror:-http://deb.debian.org/debian}
printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s bookworm main\n' "$mirror" >"$root/apt/sources.list"
apt_private=(-o Dir::Etc::SourceList="$root/apt/sources.list" -o Dir::Etc::SourceParts=- -o Dir::State::Lists="$root/apt/lists"
  -o Dir::Cache="$root/apt/cache" -o APT::Sandbox::User=root)
mkdir -p "$root/apt/cache/archives/partial"
echo "windows deps: fetching SDL2 $sdl_version's Debian source from $mirror" >&2
quiet timeout 300 apt-get "${apt_private[@]}" -qq update
rm -rf "$root/src/libsdl2-"*
(cd "$root/src" && quiet timeout 300 apt-get "${apt_private[@]}" -qq source "libsdl2=$sdl_debian_version")
sdl_src=$(find "$root/src" -maxdepth 1 -type d -name "libsdl2-$sdl_version*" | head -n 1)
[ -n "$sdl_src" ] || { echo "windows deps: SDL2 $sdl_version's source did not unpack in $root/src" >&2; exit 1; }

echo "windows deps: cross-building SDL2 (static) into $prefix" >&2
rm -rf "$root/sdl2-build"
quiet timeout 300 cmake -S "$sdl_src" -B "$root/sdl2-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
quiet timeout 900 cmake --build "$root/sdl2-build" -j "$jobs"
quiet timeout 300 cmake --install "$root/sdl2-build"
touch "$stamp"
[ "${1:-}" != --tests ] || build_gtest
echo "$prefix"
