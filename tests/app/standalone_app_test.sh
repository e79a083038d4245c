#!/bin/bash
# The real standalone application under its own X server, JACK server (dummy
# driver) and fresh HOME: it opens at the default size, plays through JACK, and
# quits cleanly when its close button is clicked.
#   standalone_app_test.sh PATH-TO-THE-STANDALONE
# Exit 77 (skipped) when a tool it needs is missing; scripts/setup installs them.
set -uo pipefail
app=$1
source "$(dirname "$0")/app_session.sh"

start_session xdotool
start_app "$app"
find_window
wait_for_content_size 1238 677
wait_for_connected_outputs

# The close button sits at the right end of the title bar.
xdotool mousemove --window "$window" $((WIDTH - 21)) 17 click 1
wait_for 300 sh -c "! kill -0 $app_pid" || fail "the application did not quit after its close button"
wait "$app_pid"
status=$?
app_pid=
[ "$status" = 0 ] || fail "the application exited with status $status"

# Quitting through the window saved the plug-in state into the wrapper's settings.
grep -q 'name="filterState"' "$HOME/.config/Velloro Synth.settings" 2>/dev/null \
  || fail "no saved plug-in state in the wrapper's settings file"
no_sanitizer_report || fail "the sanitizers reported errors"

echo "PASS: opened at 1238 x 677 on JACK and quit cleanly"
