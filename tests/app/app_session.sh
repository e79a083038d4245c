# What the app tests share, sourced by each: a fresh HOME, an X server and a JACK
# server (dummy driver) of the test's own, the real standalone started in them and
# its window found, everything stopped again on exit.
#   source app_session.sh; start_session TOOL...; start_app PATH; find_window
# A tool missing from the machine skips the test (exit 77); scripts/setup installs them.

work=$(mktemp -d /tmp/velloro-app-XXXXXX)
xvfb_pid= jack_pid= app_pid= app_path= window=
# Further process ids a test starts (recorders) are stopped with the servers.
extra_pids=

stop_session() {
  for pid in $extra_pids $app_pid $jack_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap stop_session EXIT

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

start_session() {
  for tool in Xvfb jackd jack_lsp "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done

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
}

start_app() {
  app_path=$1
  "$1" >>"$work/app.log" 2>&1 &
  app_pid=$!
}

find_window() {
  window=$(timeout 60 xdotool search --sync --onlyvisible --limit 1 --name '^Velloro Synth$' 2>/dev/null | head -n 1)
  [ -n "$window" ] || fail "no window named Velloro Synth"
}

# The window adds 4 px of frame on each side and a 26-px title bar to its content;
# it may show before its content has sized it.
frame_x=4 frame_top=30
content_is_size() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  content_width=$((WIDTH - 8)) content_height=$((HEIGHT - 8 - 26))
  [ "$content_width" = "$1" ] && [ "$content_height" = "$2" ]
}
wait_for_content_size() {
  for ((i = 0; i < 300; ++i)); do
    content_is_size "$1" "$2" && return 0
    sleep 0.1
  done
  fail "content is ${content_width} x ${content_height}, expected $1 x $2"
}

# The application picked the running JACK server and plays into its outputs.
# jackd 1.9 can refuse a new client while it still notifies one that has just closed
# (the polls' own jack_lsp): the framework's probe client then fails to open ("Cannot
# open JuceJackDummy client") and the application starts without JACK. That is the
# server's race, not the application's: start it again, killed so it writes nothing.
outputs_connected() { jack_lsp -c | grep -A1 "^Velloro Synth:out_1" | grep -q "system:playback_1"; }
wait_for_connected_outputs() {
  for ((attempt = 0; attempt < 3; ++attempt)); do
    wait_for 100 outputs_connected && return 0
    grep -q "Cannot open JuceJackDummy client" "$work/app.log" || break
    echo "NOTE: the JACK server refused the application's first client; starting it again"
    sed -i 's/Cannot open JuceJackDummy client/(refused client, restarted)/' "$work/app.log"
    kill -KILL "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null
    start_app "$app_path"
    find_window
  done
  fail "the application's outputs are not connected to JACK: $(jack_lsp -c | tr '\n' ' ')"
}

# The close button sits at the right end of the title bar. On a loaded machine a
# click can go missing while the application stays idle: click again.
close_app() {
  local quit=
  for ((attempt = 0; attempt < 6; ++attempt)); do
    xdotool mousemove --window "$window" $((WIDTH - 21)) 17 click 1
    wait_for 50 sh -c "! kill -0 $app_pid" && { quit=1; break; }
  done
  [ -n "$quit" ] || fail "the application did not quit after its close button"
  wait "$app_pid"
  status=$?
  app_pid=
  [ "$status" = 0 ] || fail "the application exited with status $status"
}

no_sanitizer_report() {
  ! grep -q -E "AddressSanitizer|runtime error:" "$work/app.log"
}

# Passes when the window's settings file ($settings) holds exactly these eight
# values, in table order.
settings_are() {
  local ids=(glb_stt glb_wsz glb_col glb_snp glb_arp glb_xdo glb_ydo glb_rnd) values=("$@") found
  found=$(grep -o '<SETTING ID="[a-z_]*" Value="[-0-9]*"' "$settings" | sed 's/<SETTING ID="\(.*\)" Value="\(.*\)"/\1=\2/' | tr '\n' ' ')
  local expected=
  for i in "${!ids[@]}"; do expected+="${ids[$i]}=${values[$i]} "; done
  [ "$found" = "$expected" ] || { echo "settings: $found"; echo "expected: $expected"; return 1; }
}
