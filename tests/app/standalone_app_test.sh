#!/bin/bash
# The real standalone application under its own X server, JACK server (dummy
# driver) and fresh HOME: it opens at the default size, plays through JACK,
# quits cleanly when its close button is clicked and writes its user-interface
# settings, and opens again at the width stored there.
#   standalone_app_test.sh PATH-TO-THE-STANDALONE
# Exit 77 (skipped) when a tool it needs is missing; scripts/setup installs them.
set -uo pipefail
app=$1
source "$(dirname "$0")/app_session.sh"

start_session xdotool

# The user-interface settings lie beside the data folder, named after it.
settings="$HOME/.config/Kelvarine Data/Velloro_SynthSettings.xml"
# Passes when the settings file holds exactly these eight values, in table order.
settings_are() {
  local ids=(glb_stt glb_wsz glb_col glb_snp glb_arp glb_xdo glb_ydo glb_rnd) values=("$@") found
  found=$(grep -o '<SETTING ID="[a-z_]*" Value="[-0-9]*"' "$settings" | sed 's/<SETTING ID="\(.*\)" Value="\(.*\)"/\1=\2/' | tr '\n' ' ')
  local expected=
  for i in "${!ids[@]}"; do expected+="${ids[$i]}=${values[$i]} "; done
  [ "$found" = "$expected" ] || { echo "settings: $found"; echo "expected: $expected"; return 1; }
}

[ ! -e "$settings" ] || fail "a settings file before the first start"
start_app "$app"
find_window
wait_for_content_size 1238 677
wait_for_connected_outputs
close_app

# Quitting through the window saved the plug-in state into the wrapper's settings,
# and the window wrote its own settings: the defaults and the width it had.
grep -q 'name="filterState"' "$HOME/.config/Velloro Synth.settings" 2>/dev/null \
  || fail "no saved plug-in state in the wrapper's settings file"
[ -f "$settings" ] || fail "closing the window wrote no $settings"
settings_are 1 1238 1 1 0 1 2 0 || fail "the settings written are not the defaults"
[ "$(grep -c $'\r$' "$settings")" = "$(wc -l <"$settings")" ] || fail "the settings file's lines do not end in CR LF"

# A stored width opens the window that wide, and is written back as it closes.
sed -i 's/ID="glb_wsz" Value="1238"/ID="glb_wsz" Value="700"/' "$settings"
start_app "$app"
find_window
wait_for_content_size 700 383
close_app
settings_are 1 700 1 1 0 1 2 0 || fail "the width was not written back"

no_sanitizer_report || fail "the sanitizers reported errors"
echo "PASS: opened at 1238 x 677 on JACK, quit cleanly, wrote its settings and opened again at the stored 700 px"
