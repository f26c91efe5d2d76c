#!/usr/bin/env bash
# A packager's configure of the source tree, with the optional development
# files hidden (an empty pkg-config search path) and, where they are
# installed, with them found:
#   - hidden: configure goes on, says in one line that the build has no --video
#     and which packages bring it, and no video module is built; with the
#     window (where SDL's development files are), one line more says the
#     window has no X11 shared-memory presenter, naming libx11-dev and
#     libxext-dev, and it is built without;
#   - found: no such lines, and the module and the presenter are built.
# Only configure runs: the build itself is what every other test builds.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir "$work/no-pkgconfig"

# name, PKG_CONFIG_LIBDIR (empty: the system's), whether the module is expected
cases=("hidden:$work/no-pkgconfig:no")
if pkg-config --exists libavformat libavcodec 2>/dev/null; then
  cases+=("found::yes")
else
  echo "FFmpeg's development files are not installed: only the configure without them is tried"
fi

# SDL's CMake files are found without pkg-config: the window configures in both cases.
sdl=OFF
if pkg-config --exists sdl2 2>/dev/null; then sdl=ON; fi
xlib=no
if pkg-config --exists x11 xext 2>/dev/null; then xlib=yes; fi

for c in "${cases[@]}"; do
  IFS=: read -r name libdir module <<<"$c"
  dir=$work/$name
  status=0
  env ${libdir:+PKG_CONFIG_LIBDIR="$libdir"} timeout 120 \
    cmake -S "$source_dir" -B "$dir" -G Ninja -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF -DQUORVANE_SDL=$sdl \
    >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 0 ] || { cat "$work/out" "$work/err"; fail "$name: configure ended with $status"; }
  notice=$(grep -c 'without --video' "$work/err" || true)
  if [ "$module" = yes ]; then
    [ "$notice" = 0 ] || fail "$name: configure says there is no --video: $(cat "$work/err")"
    grep -q 'quorvane-video\.so' "$dir/build.ninja" || fail "$name: no video module is built"
  else
    [ "$notice" = 1 ] || fail "$name: not one line about the missing --video, but $notice: $(cat "$work/err")"
    for package in libavformat-dev libavcodec-dev; do
      grep 'without --video' "$work/err" | grep -q "$package" || fail "$name: the line names no $package"
    done
    if grep -q 'quorvane-video\.so' "$dir/build.ninja"; then fail "$name: a video module is built"; fi
  fi
  [ "$sdl" = ON ] || continue
  notice=$(grep -c 'without the X11 shared-memory presenter' "$work/err" || true)
  if [ "$name" = found ] && [ "$xlib" = yes ]; then
    [ "$notice" = 0 ] || fail "$name: configure says there is no X11 presenter: $(cat "$work/err")"
    grep -q 'QUORVANE_X11_SHM=1' "$dir/build.ninja" || fail "$name: the X11 presenter is not built"
  elif [ "$name" = hidden ]; then
    [ "$notice" = 1 ] || fail "$name: not one line about the missing X11 presenter, but $notice: $(cat "$work/err")"
    for package in libx11-dev libxext-dev; do
      grep 'without the X11 shared-memory presenter' "$work/err" | grep -q "$package" ||
        fail "$name: the X11 line names no $package"
    done
    if grep -q 'QUORVANE_X11_SHM=1' "$dir/build.ninja"; then fail "$name: the X11 presenter is built"; fi
  fi
done
echo "configure ok"
