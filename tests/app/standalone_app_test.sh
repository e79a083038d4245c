#!/bin/bash
# The real standalone application under its own X server (2560x1440), JACK server
# (dummy driver) and fresh HOME, started as scripts/run starts it:
#  - with a settings file at widths 600, 1238 and 1920 in both themes it opens at
#    that size in that theme and writes the settings back when closed;
#  - it plays through JACK; a key of the on-screen keyboard lights while held; a
#    knob turned with the mouse changes its parameter and one undo takes it back;
#    "Light Theme" from "Help and Options" recolours the window; the toolbar's name
#    button opens the browser; Ctrl+Shift+click on a knob puts its tooltip on the
#    clipboard and shows the box, which Escape dismisses; the close button quits
#    with the state and the settings saved, and no sanitizer report.
#   standalone_app_test.sh PATH-TO-THE-STANDALONE [PATH-TO-UI-SHOT]
# Screenshots of every width and theme go to $VELLORO_PICTURES_DIR when it is set.
# Exit 77 (skipped) when a tool it needs is missing; scripts/setup installs them.
set -uo pipefail
app=$1
ui_shot=${2:-}

for tool in Xvfb jackd jack_lsp xdotool xclip import od awk md5sum; do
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
  [ -n "${VELLORO_PICTURES_DIR:-}" ] && [ -n "$window" ] && shot "failure"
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
settings_file="$HOME/.config/Kelvarine Data/Velloro_SynthSettings.xml"
pictures=${VELLORO_PICTURES_DIR:-$work/pictures}
mkdir -p "$pictures"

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

#-------------------------------------------------------------------------------
# The window and the design grid. The window adds 4 px of frame on each side and
# a 26-px title bar to its content, the editor, which scales the 804 x 440 grid
# to its width.
window= width= k= origin_x= origin_y=

# Screen position of a design point ($1, $2): "X Y".
screen_of() {
  awk -v x="$1" -v y="$2" -v k="$k" -v ox="$origin_x" -v oy="$origin_y" \
    'BEGIN { printf "%d %d\n", ox + int (x * k), oy + int (y * k) }'
}

# The colour of the screen pixel at a design point, as "rrggbb".
pixel() {
  local sx sy
  read -r sx sy < <(screen_of "$1" "$2")
  import -window root -crop "1x1+$sx+$sy" -depth 8 rgb:- 2>/dev/null | od -An -tx1 | tr -d ' \n'
}

# A fingerprint of what a design rectangle ($1 $2 $3 $4) shows.
area_sum() {
  local x0 y0 x1 y1
  read -r x0 y0 < <(screen_of "$1" "$2")
  read -r x1 y1 < <(screen_of "$(($1 + $3))" "$(($2 + $4))")
  import -window root -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" -depth 8 rgb:- 2>/dev/null | md5sum | cut -c1-32
}

# Waits until the pixel at a design point is (or, with "!", is not) a colour.
wait_for_pixel() {
  local x=$1 y=$2 want=$3 c
  for ((i = 0; i < 50; ++i)); do
    c=$(pixel "$x" "$y")
    if [ "${want:0:1}" = "!" ]; then [ "$c" != "${want:1}" ] && return 0; else [ "$c" = "$want" ] && return 0; fi
    sleep 0.1
  done
  return 1
}

move_to() {
  local sx sy
  read -r sx sy < <(screen_of "$1" "$2")
  xdotool mousemove "$sx" "$sy"
}

click_at() {
  move_to "$1" "$2"
  sleep 0.1
  xdotool click 1
}

# The window's content, as a picture.
shot() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "$((WIDTH - 8))x$((HEIGHT - 8 - 26))+$((X + 4))+$((Y + 30))" "$pictures/$1.png" 2>/dev/null
}

# Writes the settings file the window reads: width $1, theme $2 (dark or light).
write_settings() {
  local colours=1
  [ "$2" = light ] && colours=0
  mkdir -p "$(dirname "$settings_file")"
  printf '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<ALLSETTINGS>\r\n' >"$settings_file"
  printf '  <SETTING ID="%s" Value="%s">%s</SETTING>\r\n' \
    glb_stt 1 "Show Tool Tips" glb_wsz "$1" "Window Width" glb_col "$colours" "Set Colours" \
    glb_snp 1 "Set Snap" glb_arp 0 "Set ArpView" glb_xdo 1 "Set X Pad Target" glb_ydo 2 "Set Y Pad Target" \
    glb_rnd 0 "Randomizers" >>"$settings_file"
  printf '</ALLSETTINGS>\r\n' >>"$settings_file"
}

# Starts the application and waits for its window at width $1.
start_app() {
  width=$1
  local height
  height=$(awk -v w="$width" 'BEGIN { printf "%d", w * 0.5472637 }')
  "$app" >>"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --limit 1 --name '^Velloro Synth$' 2>/dev/null | head -n 1)
  [ -n "$window" ] || fail "no window named Velloro Synth"

  # It may show before its content has sized it.
  content_is() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    content_width=$((WIDTH - 8)) content_height=$((HEIGHT - 8 - 26))
    [ "$content_width" = "$1" ] && [ "$content_height" = "$2" ]
  }
  for ((i = 0; i < 300; ++i)); do
    content_is "$width" "$height" && break
    sleep 0.1
  done
  content_is "$width" "$height" || fail "content is ${content_width} x ${content_height}, expected $width x $height"
  origin_x=$((X + 4)) origin_y=$((Y + 30))
  k=$(awk -v w="$width" 'BEGIN { printf "%.6f", w / 804 }')
  xdotool windowfocus "$window" 2>/dev/null
  sleep 0.5
}

# Quits through the close button at the right end of the title bar. On a loaded
# machine a click can go missing while the application stays idle: click again.
close_app() {
  local quit= status
  eval "$(xdotool getwindowgeometry --shell "$window")"
  for ((attempt = 0; attempt < 6; ++attempt)); do
    xdotool mousemove --window "$window" $((WIDTH - 21)) 17 click 1
    wait_for 50 sh -c "! kill -0 $app_pid" && { quit=1; break; }
  done
  [ -n "$quit" ] || fail "the application did not quit after its close button"
  wait "$app_pid"
  status=$?
  app_pid=
  [ "$status" = 0 ] || fail "the application exited with status $status"
  if grep -q -E "AddressSanitizer|runtime error:" "$work/app.log"; then
    fail "the sanitizers reported errors"
  fi
}

# Passes when the settings file holds exactly these eight values, in table order.
settings_are() {
  local ids=(glb_stt glb_wsz glb_col glb_snp glb_arp glb_xdo glb_ydo glb_rnd) values=("$@") found
  found=$(grep -o '<SETTING ID="[a-z_]*" Value="[-0-9]*"' "$settings_file" | sed 's/<SETTING ID="\(.*\)" Value="\(.*\)"/\1=\2/' | tr '\n' ' ')
  local expected=
  for i in "${!ids[@]}"; do expected+="${ids[$i]}=${values[$i]} "; done
  [ "$found" = "$expected" ] || { echo "settings: $found"; echo "expected: $expected"; return 1; }
}

# The window background where no child covers it (between the mix bar and the
# strip): dark, light, or unpainted (black, before the window's first paint).
theme_shown() {
  local c
  c=$(pixel 600 378)
  # dark: near 0x202026 at the bottom of the gradient; light: a mid grey
  if [ -z "$c" ] || [ "$c" = 000000 ]; then echo unpainted
  elif (( 16#${c:0:2} < 16#50 )); then echo dark; else echo light; fi
}

#-------------------------------------------------------------------------------
# The first start, without a settings file: the default size; closing writes the
# defaults and the width it had, in CR LF lines.
[ ! -e "$settings_file" ] || fail "a settings file before the first start"
start_app 1238
close_app
[ -f "$settings_file" ] || fail "closing the window wrote no $settings_file"
settings_are 1 1238 1 1 0 1 2 0 || fail "the settings written are not the defaults"
[ "$(grep -c $'\r$' "$settings_file")" = "$(wc -l <"$settings_file")" ] || fail "the settings file's lines do not end in CR LF"

#-------------------------------------------------------------------------------
# Every width in both themes, each from its settings file, each closed again.
for w in 600 1238 1920; do
  for theme in dark light; do
    write_settings "$w" "$theme"
    start_app "$w"
    # A slow (sanitizer) build may show the window a while before it first paints.
    for ((i = 0; i < 100; ++i)); do
      [ "$(theme_shown)" = "$theme" ] && break
      sleep 0.1
    done
    sleep 0.5
    shot "window-$w-$theme"
    [ "$(theme_shown)" = "$theme" ] || fail "at $w the window shows the $(theme_shown) theme, its settings say $theme"
    close_app
    expected_colours=1
    [ "$theme" = light ] && expected_colours=0
    settings_are 1 "$w" "$expected_colours" 1 0 1 2 0 || fail "closing at $w in the $theme theme wrote other settings"
  done
done

#-------------------------------------------------------------------------------
# One session at the default size, dark, driven like a user.
rm -f "$settings_file"
start_app 1238

# It picked the running JACK server and plays into its outputs.
wait_for 100 sh -c 'jack_lsp -c | grep -A1 "^Velloro Synth:out_1" | grep -q "system:playback_1"' \
  || fail "the application's outputs are not connected to JACK: $(jack_lsp -c | tr '\n' ' ')"

# A key of the on-screen keyboard (14, 408, 776, 28) lights while held; a window
# without its keyboard yet leaves this step out, and says so.
if "${ui_shot:-false}" --print-keyboard >/dev/null 2>&1; then
  key_x=200 key_y=432
  before=$(pixel $key_x $key_y)
  move_to $key_x $key_y
  xdotool mousedown 1
  lit=
  for ((i = 0; i < 30; ++i)); do
    lit=$(pixel $key_x $key_y)
    [ "$lit" = 6242df ] && break
    sleep 0.1
  done
  xdotool mouseup 1
  [ "$lit" = 6242df ] || fail "the pressed key shows $lit (was $before), expected 6242df"
  keys_played="keys"
else
  echo "NOTE: the window shows no on-screen keyboard; its key was not played"
  keys_played="no keyboard"
fi

# A knob: press, move, release changes it; one undo (the toolbar's undo button)
# takes it back. Its value text (the bottom 14 units of the knob) tells: the knob
# face itself is drawn rotated, so its edge pixels move with the last bit of a value.
knob_id=ps1
knob=$("${ui_shot:-false}" --print-knob "$knob_id" 2>/dev/null) || fail "ui-shot cannot tell where the $knob_id knob is"
read -r kx ky kw kh <<<"$(head -n 1 <<<"$knob")"
tooltip=$(tail -n +2 <<<"$knob")
kcx=$((kx + kw / 2)) kcy=$((ky + (kh - 14) / 2))
value_text() { area_sum "$kx" "$((ky + kh - 14))" "$kw" 14; }
move_to 600 378   # rest where nothing reacts
sleep 0.3
value_before=$(value_text)
move_to $kcx $kcy
xdotool mousedown 1
for dy in 5 10 20 30 40 60; do
  move_to $kcx $((kcy - dy))
  sleep 0.05
done
xdotool mouseup 1
move_to 600 378
for ((i = 0; i < 50; ++i)); do
  [ "$(value_text)" != "$value_before" ] && break
  sleep 0.1
done
[ "$(value_text)" != "$value_before" ] || fail "turning the $knob_id knob changed nothing"
click_at 752 388   # undo, the upper half of the toolbar's undo/redo pair
move_to 600 378
for ((i = 0; i < 50; ++i)); do
  [ "$(value_text)" = "$value_before" ] && break
  sleep 0.1
done
[ "$(value_text)" = "$value_before" ] || fail "one undo did not take the $knob_id knob back"
shot "session-dark"

# "Help and Options" (713, 2, 89, 14), then the sixth item, "Light Theme".
click_at 757 9
sleep 0.5
shot "session-menu"
xdotool key Down Down Down Down Down Down Return
for ((i = 0; i < 30; ++i)); do
  [ "$(theme_shown)" = light ] && break
  sleep 0.1
done
[ "$(theme_shown)" = light ] || fail "\"Light Theme\" left the window dark"
shot "session-light"
# The menu again, in the light theme: a picture, then Escape closes it.
click_at 757 9
sleep 0.5
shot "session-menu-light"
xdotool key Escape
sleep 0.3

# The toolbar's name button (322, 382, 482, 24: the name fills 80 .. 325) opens the
# browser over the window (0, 0, 804, 382); a second click closes it.
plain=$(pixel 260 170)
click_at 524 394
wait_for_pixel 260 170 "!$plain" || fail "the name button did not open the browser"
shot "session-browser"
click_at 524 394
wait_for_pixel 260 170 "$plain" || fail "the name button did not close the browser"

# Ctrl+Shift+click on the knob copies its tooltip and shows the box in the middle
# of the window; Escape dismisses it.
move_to $kcx $kcy
sleep 0.2
xdotool keydown ctrl keydown shift click 1 keyup shift keyup ctrl
wait_for_pixel 260 170 "!$plain" || fail "Ctrl+Shift+click showed no box"
copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
[ "$copied" = "$tooltip" ] || fail "the clipboard holds \"$copied\", the knob's tooltip is \"$tooltip\""
shot "session-copy-box"
xdotool key Escape
wait_for_pixel 260 170 "$plain" || fail "Escape did not dismiss the box"

close_app

# Quitting through the window saved the plug-in state and the window's settings.
grep -q 'name="filterState"' "$HOME/.config/Velloro Synth.settings" 2>/dev/null \
  || fail "no saved plug-in state in the wrapper's settings file"
settings_are 1 1238 0 1 0 1 2 0 || fail "the session chose the light theme, the settings say otherwise"

echo "PASS: every width in both themes from its settings; $keys_played, knob and undo, menu, browser, copy gesture; quit cleanly"
