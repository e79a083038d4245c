#!/bin/bash
# Playing the real standalone application: a mouse press on a key of the on-screen
# keyboard sounds at that key's pitch on the application's JACK output while it is
# held, and so does "a" on the computer keyboard (note 60) once the click has given
# the keyboard the focus; each note ends when its key is let go. A click on a button
# ("»", the next preset) leaves the focus with the keyboard: "a" still sounds.
#   keyboard_playing_test.sh PATH-TO-THE-STANDALONE
# Exit 77 (skipped) when a tool it needs is missing; scripts/setup installs them.
set -uo pipefail
app=$1
here=$(dirname "$0")
source "$here/app_session.sh"

start_session xdotool jack_rec python3 import convert compare
start_app "$app"
find_window
wait_for_content_size 1238 677
wait_for_connected_outputs

# A point on the design grid (804 units wide) in the window's own pixels.
scale=$(awk -v w="$content_width" 'BEGIN { print w / 804 }')
to_window() { awk -v s="$scale" -v x="$1" -v y="$2" -v fx="$frame_x" -v fy="$frame_top" \
  'BEGIN { printf "%d %d\n", fx + x * s + 0.5, fy + y * s + 0.5 }'; }

# Records the first output for $1 seconds into $2 while the commands after it run.
record_while() {
  local seconds=$1 file=$2; shift 2
  jack_rec -f "$file" -d "$seconds" "Velloro Synth:out_1" >>"$work/rec.log" 2>&1 &
  local rec_pid=$!
  extra_pids="$rec_pid"
  sleep 0.4   # silence first: the recording must start before the key
  "$@"
  wait "$rec_pid"
  extra_pids=
  [ -s "$file" ] || fail "jack_rec wrote nothing: $(tail -n 5 "$work/rec.log")"
}

# The release tail of the start-up sound lasts some seconds: waits until a second
# of output is silent again.
wait_for_silence() {
  for ((n = 0; n < 20; ++n)); do
    record_while 1 "$work/quiet.wav" true
    python3 "$here/recording_pitch.py" silent "$work/quiet.wav" >/dev/null && return 0
  done
  python3 "$here/recording_pitch.py" silent "$work/quiet.wav"
  fail "$1"
}

hold_mouse() {
  xdotool mousemove --window "$window" $(to_window 417.33 432) mousedown 1
  sleep 2.2
  xdotool mouseup 1
}
hold_key_a() {
  xdotool keydown a
  sleep 2.2
  xdotool keyup a
}

# Records a held key ($3, a command) and checks its pitch ($2 Hz) in $1. While the
# application is still busy starting (seconds in the sanitizer build, on a loaded
# machine) a press can go missing or arrive late: a recording without any sound,
# or whose sound starts too late to measure, is taken again once all is quiet.
held_at_pitch() {
  local file=$1 hz=$2 hold=$3 verdict
  for ((attempt = 0; attempt < 5; ++attempt)); do
    record_while 3 "$file" "$hold"
    verdict=$(python3 "$here/recording_pitch.py" held "$file" "$hz") && { echo "$verdict"; return 0; }
    echo "$verdict"
    case "$verdict" in
      *"no sound at all"* | *"too late to measure"*) wait_for_silence "a late note did not end after its release" ;;
      *) return 1 ;;
    esac
  done
  return 1
}

wait_for_silence "the application sounds before any key is played"

# A4 (note 69, 440 Hz): the keyboard starts at note 24 at x 14, a white key every
# 15.22 units, and A4 is the 27th white key; pressed low on the key, below the black keys.
held_at_pitch "$work/mouse.wav" 440 hold_mouse || fail "the mouse on A4 did not sound at 440 Hz"
wait_for_silence "the note of the mouse press did not end after its release"

# The click gave the keyboard the focus: "a" is middle C (note 60, 261.63 Hz).
held_at_pitch "$work/key.wav" 261.63 hold_key_a || fail "\"a\" did not sound at 261.63 Hz"
wait_for_silence "the note of \"a\" did not end after its release"

# "»" in the preset toolbar (the toolbar at 322, 382 on the design grid; the button
# 353 .. 381 along it): the next preset loads and the keys keep playing.
# The preset's name (the toolbar's name button, 402 .. 647 x 383 .. 405) as shown.
name_shot() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  read -r nx ny < <(to_window 402 383)
  read -r nr nb < <(to_window 647 405)
  import -window root "$work/screen.png" 2>/dev/null
  convert "$work/screen.png" -crop "$((nr - nx))x$((nb - ny))+$((X + nx))+$((Y + ny))" +repage "$1"
}
name_shot "$work/name-before.png"
xdotool mousemove --window "$window" $(to_window 689 394) click 1
name_changed() {
  name_shot "$work/name-after.png"
  [ "$(compare -metric AE "$work/name-before.png" "$work/name-after.png" null: 2>&1 | cut -d' ' -f1)" != 0 ]
}
wait_for 50 name_changed || fail "the click on \"»\" loaded no other preset"
sounds_while_held() {
  local file=$1 verdict
  for ((attempt = 0; attempt < 5; ++attempt)); do
    wait_for_silence "the next preset sounds before any key is played"
    record_while 3 "$file" hold_key_a
    verdict=$(python3 "$here/recording_pitch.py" sounds "$file") && { echo "$verdict"; return 0; }
    echo "$verdict"
    case "$verdict" in
      *"no sound at all"*) ;;   # a press that went missing while the preset loaded: again
      *) return 1 ;;
    esac
  done
  return 1
}
sounds_while_held "$work/after-next.wav" || fail "\"a\" was silent after a click on \"»\""
wait_for_silence "the note of \"a\" did not end after its release"

no_sanitizer_report || fail "the sanitizers reported errors"
echo "PASS: the on-screen and the computer keyboard play at their keys' pitches, also after a click on a button"
