#!/bin/bash
# The real standalone application under its own X server, JACK server (dummy
# driver) and fresh HOME: it opens at the default size, plays through JACK, and
# quits cleanly when its close button is clicked.
#   standalone_app_test.sh PATH-TO-THE-STANDALONE
# Exit 77 (skipped) when a tool it needs is missing; scripts/setup installs them.
set -uo pipefail
app=$1

for tool in Xvfb jackd jack_lsp xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d /tmp/velloro-app-XXXXXX)
xvfb_pid= jack_pid= app_pid=
cleanup() {
  for pid in $app_pid $jack_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for log in app jack xvfb; do
    [ -s "$work/$log.log" ] && { echo "--- $log.log"; tail -n 40 "$work/$log.log"; }
  done
  exit 1
}

# Waits up to $1 tenths of a second for a command to succeed.
wait_for() {
  local tenths=$1; shift
  for ((i = 0; i < tenths; ++i)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_MUSIC_DIR XDG_DOCUMENTS_DIR

# An X server on a display number of its own choosing, big enough for 1920-px windows.
exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 2560x1440x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-
wait_for 100 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# A JACK server of its own: tests run side by side.
export JACK_DEFAULT_SERVER="velloro-app-$$-$RANDOM" JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 512 >"$work/jack.log" 2>&1 &
jack_pid=$!
wait_for 100 jack_lsp || fail "jackd did not start"

"$app" >"$work/app.log" 2>&1 &
app_pid=$!

window=$(timeout 60 xdotool search --sync --onlyvisible --limit 1 --name '^Velloro Synth$' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no window named Velloro Synth"

# The window adds 4 px of frame on each side and a 26-px title bar to its content;
# it may show before its content has sized it.
content_is_default_size() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  content_width=$((WIDTH - 8)) content_height=$((HEIGHT - 8 - 26))
  [ "$content_width" = 1238 ] && [ "$content_height" = 677 ]
}
for ((i = 0; i < 300; ++i)); do
  content_is_default_size && break
  sleep 0.1
done
content_is_default_size || fail "content is ${content_width} x ${content_height}, expected 1238 x 677"

# It picked the running JACK server and plays into its outputs.
wait_for 100 sh -c 'jack_lsp -c | grep -A1 "^Velloro Synth:out_1" | grep -q "system:playback_1"' \
  || fail "the application's outputs are not connected to JACK: $(jack_lsp -c | tr '\n' ' ')"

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
if grep -q -E "AddressSanitizer|runtime error:" "$work/app.log"; then
  fail "the sanitizers reported errors"
fi

echo "PASS: opened at 1238 x 677 on JACK and quit cleanly"
