#!/bin/bash
# The real standalone application driven like a user, under its own X server
# (2560x1440), JACK server (dummy driver) and fresh HOME:
#  - with a settings file at widths 600, 1238 and 1920 in both themes it opens at
#    that size in that theme and writes the settings back when closed;
#  - a key of the on-screen keyboard lights while held; a knob turned with the
#    mouse changes its parameter and one undo takes it back; "Light Theme" from
#    "Help and Options" recolours the window; the toolbar's name button opens the
#    browser; Ctrl+Shift+click on a knob puts its tooltip on the clipboard and
#    shows the box, which Escape dismisses; closing saves the theme chosen.
#   driven_end_to_end_test.sh PATH-TO-THE-STANDALONE PATH-TO-UI-SHOT
# Screenshots of every width, theme and step go to $VELLORO_PICTURES_DIR when it is set.
# Exit 77 (skipped) when a tool it needs is missing; scripts/setup installs them.
set -uo pipefail
app=$1
ui_shot=${2:-}
source "$(dirname "$0")/app_session.sh"

start_session xdotool xclip import od awk md5sum
settings="$HOME/.config/Kelvarine Data/Velloro_SynthSettings.xml"
pictures=${VELLORO_PICTURES_DIR:-$work/pictures}
mkdir -p "$pictures"

#-------------------------------------------------------------------------------
# The design grid on the screen: the editor scales the 804 x 440 grid to its width.
width= k= origin_x= origin_y=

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
  mkdir -p "$(dirname "$settings")"
  printf '<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<ALLSETTINGS>\r\n' >"$settings"
  printf '  <SETTING ID="%s" Value="%s">%s</SETTING>\r\n' \
    glb_stt 1 "Show Tool Tips" glb_wsz "$1" "Window Width" glb_col "$colours" "Set Colours" \
    glb_snp 1 "Set Snap" glb_arp 0 "Set ArpView" glb_xdo 1 "Set X Pad Target" glb_ydo 2 "Set Y Pad Target" \
    glb_rnd 0 "Randomizers" >>"$settings"
  printf '</ALLSETTINGS>\r\n' >>"$settings"
}

# Starts the application and waits for its window at width $1.
open_at() {
  width=$1
  start_app "$app"
  find_window
  wait_for_content_size "$width" "$(awk -v w="$width" 'BEGIN { printf "%d", w * 0.5472637 }')"
  origin_x=$((X + frame_x)) origin_y=$((Y + frame_top))
  k=$(awk -v w="$width" 'BEGIN { printf "%.6f", w / 804 }')
  xdotool windowfocus "$window" 2>/dev/null
  sleep 0.5
}

# Quits through the close button, with no sanitizer report.
quit_app() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  close_app
  no_sanitizer_report || fail "the sanitizers reported errors"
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
# Every width in both themes, each from its settings file, each closed again.
for w in 600 1238 1920; do
  for theme in dark light; do
    write_settings "$w" "$theme"
    open_at "$w"
    # A slow (sanitizer) build may show the window a while before it first paints.
    for ((i = 0; i < 100; ++i)); do
      [ "$(theme_shown)" = "$theme" ] && break
      sleep 0.1
    done
    sleep 0.5
    shot "window-$w-$theme"
    [ "$(theme_shown)" = "$theme" ] || fail "at $w the window shows the $(theme_shown) theme, its settings say $theme"
    quit_app
    expected_colours=1
    [ "$theme" = light ] && expected_colours=0
    settings_are 1 "$w" "$expected_colours" 1 0 1 2 0 || fail "closing at $w in the $theme theme wrote other settings"
  done
done

#-------------------------------------------------------------------------------
# One session at the default size, dark, driven like a user.
rm -f "$settings"
open_at 1238

wait_for_connected_outputs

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
# The parameter state takes the last values of the drag on its own timer, which a
# sanitizer build runs late: let it before undoing.
sleep 1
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

quit_app

# Quitting through the window saved the plug-in state and the window's settings.
grep -q 'name="filterState"' "$HOME/.config/Velloro Synth.settings" 2>/dev/null \
  || fail "no saved plug-in state in the wrapper's settings file"
settings_are 1 1238 0 1 0 1 2 0 || fail "the session chose the light theme, the settings say otherwise"

echo "PASS: every width in both themes from its settings; $keys_played, knob and undo, menu, browser, copy gesture; the theme saved"
