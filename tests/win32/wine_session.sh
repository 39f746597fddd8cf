#!/usr/bin/env bash
# The Wine session the Windows build's tests run in: one Wine prefix and one Xvfb for a whole test
# run, made by the run's first test and ended by its last (ctest fixtures, tests/win32/CMakeLists.txt).
#
#   wine_session.sh start SESSION     a fresh prefix SESSION/prefix (wineboot), an Xvfb whose display
#                                     goes to SESSION/display, its windows kept composited (as a
#                                     compositing desktop keeps them; x_composite.c), a wineserver
#                                     kept running between tests
#   wine_session.sh run SESSION PROGRAM [ARGS...]
#                                     runs a Windows program under Wine in that session
#   wine_session.sh stop SESSION      ends the wineserver (and so every Windows program of the
#                                     session) and the Xvfb
set -euo pipefail
command=$1 session=$2
shift 2
export WINEPREFIX=$session/prefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko prompts while the prefix is made.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

case $command in
  start)
    "$0" stop "$session" 2> /dev/null || true
    rm -rf "$session"
    mkdir -p "$session"
    # The server gets only the file it reports its display number on; were it to hold ctest's
    # output, ctest would wait for as long as the server lives.
    setsid Xvfb -displayfd 3 -screen 0 1600x1200x24 +extension Composite -nolisten tcp -noreset \
      3> "$session/display.new" < /dev/null > /dev/null 2>&1 &
    echo $! > "$session/xvfb.pid"
    for _ in $(seq 100); do
      [[ -s $session/display.new ]] && break
      sleep 0.1
    done
    [[ -s $session/display.new ]] || { echo "Xvfb did not start" >&2; exit 1; }
    echo ":$(tr -d '\n' < "$session/display.new")" > "$session/display"
    export DISPLAY=$(cat "$session/display")
    here=$(cd "$(dirname "$0")" && pwd)
    cc -O1 -o "$session/x_composite" "$here/x_composite.c" -lXcomposite -lX11
    setsid "$session/x_composite" < /dev/null > /dev/null 2>&1 &
    echo $! > "$session/x_composite.pid"
    start=$EPOCHREALTIME
    mkdir -p "$WINEPREFIX"
    # A server that stays between the tests (each would otherwise start one, and the prefix's
    # services with it); it detaches itself.
    setsid wineserver --persistent < /dev/null > /dev/null 2>&1
    wineboot --init > "$session/wineboot.log" 2>&1
    # A program that crashes prints its backtrace and ends, rather than waiting behind a dialog
    # nobody sees on this display.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f > /dev/null 2>&1
    echo "Wine prefix made in $(awk "BEGIN { printf \"%.1f\", $EPOCHREALTIME - $start }") s: $WINEPREFIX on $DISPLAY"
    ;;
  run)
    [[ -s $session/display ]] || { echo "no Wine session in $session (start it first)" >&2; exit 1; }
    export DISPLAY=$(cat "$session/display")
    exec wine "$@"
    ;;
  stop)
    [[ -d $session/prefix ]] && wineserver --kill > /dev/null 2>&1 || true
    for server in x_composite xvfb; do
      if [[ -s $session/$server.pid ]]; then
        kill "$(cat "$session/$server.pid")" 2> /dev/null || true
        rm -f "$session/$server.pid"
      fi
    done
    ;;
  *)
    echo "usage: wine_session.sh start|run|stop SESSION [PROGRAM ARGS...]" >&2
    exit 2
    ;;
esac
