#!/bin/bash
# The live views of the real standalone application: a note played from the
# computer keyboard ("a", once a click has given the on-screen keyboard the focus)
# lights the output meter in a screenshot of the window, and the meter goes dark
# again after the key is let go.
#   meter_test.sh PATH-TO-THE-STANDALONE
# With VELLORO_PICTURES_DIR set, the screenshot with the meter lit is written there.
# Exit 77 (skipped) when a tool it needs is missing.
set -uo pipefail
app=$1

here=$(dirname "$0")
source "$here/app_session.sh"

start_session xdotool import
start_app "$app"
find_window
wait_for_content_size 1238 677
wait_for_connected_outputs
eval "$(xdotool getwindowgeometry --shell "$window")"
scale=$(awk -v w="$content_width" 'BEGIN { print w / 804 }')
# A held key would outlast the test.
trap 'xdotool keyup a 2>/dev/null; stop_session' EXIT

# A point of the 804-unit design grid on the screen.
on_screen() { awk -v s="$scale" -v x="$1" -v y="$2" -v X="$X" -v Y="$Y" \
  -v fx="$frame_x" -v fy="$frame_top" 'BEGIN { printf "%d %d\n", X + fx + x * s + 0.5, Y + fy + y * s + 0.5 }'; }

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

# A white key of the on-screen keyboard (14, 408, 776, 28), low on the key: white
# keys are drawn in the separator-line grey (about 116), never near the dark strip.
# A sanitizer build shows its window a while before the first paint.
key_brightness() { shot && brightness_at "$work/shot.png" 417.33 432; }
key_is_drawn() { [ "$(key_brightness)" -ge 100 ]; }
wait_for 300 key_is_drawn || fail "no on-screen keyboard where the note is clicked (brightness $(key_brightness))"

wait_for 200 meter_is_dark || fail "the meter is lit before any note (brightness $(meter_brightness))"

# The click plays its own note; once it has died away, "a" plays middle C.
read -r kx ky < <(on_screen 417.33 432)
xdotool mousemove "$kx" "$ky" click 1
wait_for 200 meter_is_dark || fail "the note of the click did not die away"

xdotool keydown a
wait_for 30 meter_is_lit || fail "\"a\" did not light the meter (brightness $(meter_brightness))"
[ -n "${VELLORO_PICTURES_DIR:-}" ] && mkdir -p "$VELLORO_PICTURES_DIR" \
  && convert "$work/shot.png" -crop "$((WIDTH))x$((HEIGHT))+$X+$Y" +repage "$VELLORO_PICTURES_DIR/app-meter-lit.png"
sleep 0.5
meter_is_lit || fail "the meter went dark while \"a\" was held"
xdotool keyup a
wait_for 200 meter_is_dark || fail "the meter stayed lit after \"a\" was let go"

close_app
no_sanitizer_report || fail "the sanitizers reported errors"
echo "PASS: \"a\" on the computer keyboard lit the meter, which went dark after the key"
