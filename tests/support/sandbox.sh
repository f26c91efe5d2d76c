#!/bin/sh
# Runs one test (the rest of the command line) with a home of its own: HOME,
# the XDG base directories and the runtime directory in a fresh temporary
# directory that goes when the test ends. No test reads or writes the player's
# settings, screenshots or caches, none reaches the player's Wayland session,
# and tests running side by side never see each other's files.
set -eu
root=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-test.XXXXXX")
trap 'rm -rf "$root"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir "$root/home" "$root/config" "$root/data" "$root/cache" "$root/state" "$root/runtime"
chmod 700 "$root/runtime"
export QUORVANE_SANDBOX="$root" HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
       XDG_CACHE_HOME="$root/cache" XDG_STATE_HOME="$root/state" XDG_RUNTIME_DIR="$root/runtime"
set +e
"$@"
status=$?
exit "$status"
