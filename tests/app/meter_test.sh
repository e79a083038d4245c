#!/bin/bash
# The live views of the real standalone application: a note played from the
# computer keyboard ("a", once a click has given the on-screen keyboard the focus)
# lights the output meter in a screenshot of the window, and the meter goes dark
# again after the key is let go.
#   meter_test.sh PATH-TO-THE-STANDALONE
# With VELLORO_PICTURES_DIR set, the screenshot with the meter lit is written there.
# Exit 77 (skipped) when a tool it needs is missing or the window has no keyboard.
set -uo pipefail
app=$1

for tool in Xvfb jackd jack_lsp xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d /tmp/velloro-meter-XXXXXX)
xvfb_pid= jack_pid= app_pid=
cleanup() {
  xdotool keyup a 2>/dev/null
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

exec {display_fd}>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 2560x1440x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec {display_fd}>&-
wait_for 100 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

export JACK_DEFAULT_SERVER="velloro-meter-$$-$RANDOM" JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 512 >"$work/jack.log" 2>&1 &
jack_pid=$!
wait_for 100 jack_lsp || fail "jackd did not start"

"$app" >>"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --limit 1 --name '^Velloro Synth$' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no window named Velloro Synth"

# The window adds 4 px of frame on each side and a 26-px title bar to its content.
wait_for 300 sh -c "xdotool getwindowgeometry --shell $window | grep -qx WIDTH=1246" \
  || fail "the window did not open at its default width"
wait_for 100 sh -c 'jack_lsp -c | grep -A1 "^Velloro Synth:out_1" | grep -q "system:playback_1"' \
  || fail "the application's outputs are not connected to JACK"
eval "$(xdotool getwindowgeometry --shell "$window")"
scale=$(awk -v w=$((WIDTH - 8)) 'BEGIN { print w / 804 }')

# A point of the 804-unit design grid on the screen.
on_screen() { awk -v s="$scale" -v x="$1" -v y="$2" -v X="$X" -v Y="$Y" \
  'BEGIN { printf "%d %d\n", X + 4 + x * s + 0.5, Y + 30 + y * s + 0.5 }'; }

# The brightness (0-255, the largest channel) of one design point in a screenshot.
brightness_at() {
  read -r sx sy < <(on_screen "$2" "$3")
  convert "$1" -crop "1x1+$sx+$sy" -format '%[fx:int(255*maxima)]' info:
}

shot() { import -window root "$work/shot.png" 2>/dev/null; }

# The meter sits at the right end of the mix bar, (767, 348, 26, 16); its left part
# holds no text. Dark it is drawn at a fifth of full brightness, lit above that.
meter_brightness() { shot && brightness_at "$work/shot.png" 769.5 356; }
meter_is_dark() { [ "$(meter_brightness)" -le 60 ]; }
meter_is_lit() { [ "$(meter_brightness)" -ge 90 ]; }

# A white key of the on-screen keyboard (14, 408, 776, 28), low on the key.
shot
[ "$(brightness_at "$work/shot.png" 417.33 432)" -ge 150 ] || {
  echo "SKIP: the window shows no on-screen keyboard yet"; exit 77; }

wait_for 200 meter_is_dark || fail "the meter is lit before any note (brightness $(meter_brightness))"

# The click plays its own note; once it has died away, "a" plays middle C.
read -r kx ky < <(on_screen 417.33 432)
xdotool mousemove "$kx" "$ky" click 1
wait_for 200 meter_is_dark || fail "the note of the click did not die away"

xdotool keydown a
wait_for 30 meter_is_lit || fail "\"a\" did not light the meter (brightness $(meter_brightness))"
[ -n "${VELLORO_PICTURES_DIR:-}" ] && mkdir -p "$VELLORO_PICTURES_DIR" \
  && convert "$work/shot.png" -crop "$((WIDTH))x$((HEIGHT))+$X+$Y" "$VELLORO_PICTURES_DIR/app-meter-lit.png"
sleep 0.5
meter_is_lit || fail "the meter went dark while \"a\" was held"
xdotool keyup a
wait_for 200 meter_is_dark || fail "the meter stayed lit after \"a\" was let go"

kill "$app_pid" && wait "$app_pid" 2>/dev/null
app_pid=
if grep -q -E "AddressSanitizer|runtime error:" "$work/app.log"; then
  fail "the sanitizers reported errors"
fi
echo "PASS: \"a\" on the computer keyboard lit the meter, which went dark after the key"
