#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the build's own Wine
# prefix (never the player's ~/.wine), with Wine's own chatter off and its
# crash debugger out of the way: a crash ends the program at once.
#   QUORVANE_WINEPREFIX  the prefix (default: build/windows/wine beside this script's tree)
set -euo pipefail
export WINEPREFIX=${QUORVANE_WINEPREFIX:-$(cd "$(dirname "$0")/../.." && pwd)/build/windows/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# Wine links a prefix's Desktop, Documents and Pictures to the same folders of
# HOME: the prefix's own home keeps them out of the player's.
export HOME=$WINEPREFIX/home
mkdir -p "$HOME"
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -e "$WINEPREFIX/.quorvane-ready" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  # No crash dialog or debugger: a crashing program fails its test at once.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 0 /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.quorvane-ready"
fi
exec wine "$@"
