#!/usr/bin/env bash
# Changes options through the game's own screens, headless, as a person at
# the keyboard would, and checks that they survive a restart of the game:
#   run 1: from the title to the main menu; the options' sound settings,
#          the music volume one step (down when it is at the top, else up),
#          accepted; the display settings, the window mode switched,
#          accepted (the settings file is written); then the main menu's
#          quit, confirmed (a first start before it tells where the music
#          volume stands, so that the step changes it);
#   run 2: a new start of the game with the same home folder reaches the
#          main menu and leaves again.
# The game prints the stored volumes and the window mode each time the main
# menu is ready (run option report-options). Checks:
#   - both runs end by themselves with exit code 0 and no fatal message;
#   - run 1: the volume and the window mode after the two screens differ
#     from those at the start, and the window follows the stored mode;
#   - run 2: the first report is the last report of run 1 (the volume read
#     back from the system data, the window mode from "settings.dat", and
#     the window opened in that mode).
# Usage: kickvale_options.sh <kickvale> <kvdatagen>
set -u
game="$1"
datagen="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/e2e_install.sh"
e2e_install || fail "data generation"

# The title; Enter until the front end (stage 40), then time for the main
# menu to come up. One key a step, with time for the screens between.
title_to_menu() {
  cat <<KEYS
unpaced
report-options
stage 30
tap Return 12 until 40
frames 400
KEYS
}

# From the main menu: Down to the options, Enter opens their list, Down to
# the sound settings, Enter. Down four rows to the music volume, one step,
# Escape to the accept row, Enter. Back on the list: Down to the display
# settings, Enter; Down to the window row, a step, Enter to the accept row,
# Enter (the saving message stays half a second). Then Escape closes the
# list, Down to quit, Enter, Up to "Yes", Enter.
change_keys() {
  cat <<KEYS
press Down
frames 30
press Return
frames 30
press Down
frames 30
press Return
frames 300
press Down
frames 20
press Down
frames 20
press Down
frames 20
press Down
frames 20
press $1
frames 20
press Escape
frames 20
press Return
frames 400
press Down
frames 30
press Return
frames 300
press Down
frames 20
press Right
frames 120
press Return
frames 20
press Return
frames 400
KEYS
}

# Quit: from the item list (the cursor on its first item) Up to quit; after
# the option screens the options' list is open, so Escape closes it first
# and Down goes from the options to quit. Enter asks, Up moves to "Yes",
# Enter closes the game.
quit_keys() {
  if [ "$1" = from-options ]; then
    printf 'press Escape\nframes 60\npress Down\n'
  else
    printf 'press Up\n'
  fi
  e2e_keys_quit_answer
}

run() { e2e_run "$1" 600; }

reports() { grep '^kickvale: options ' "$work/out$1" | sed 's/^kickvale: options //'; }

# A first start writes the defaults; it tells where the music volume stands,
# so that the step of run 1 changes it.
{ title_to_menu; quit_keys from-items; } > "$work/keys0"
run 0
[ "$(cat "$work/code0")" -eq 0 ] || fail "first start: exit code $(cat "$work/code0")"
first="$(reports 0 | head -1)"
[ -n "$first" ] || fail "first start: no options report"
music="$(echo "$first" | awk '{print $2}')"
step=Right
[ "$music" -ge 15 ] && step=Left

{ title_to_menu; change_keys "$step"; quit_keys from-options; } > "$work/keys1"
run 1
{ title_to_menu; quit_keys from-items; } > "$work/keys2"
run 2

for n in 1 2; do
  code="$(cat "$work/code$n")"
  [ "$code" -eq 0 ] || fail "run $n: exit code $code (124: the game did not quit)"
  grep -q "^kickvale: main loop running" "$work/out$n" || fail "run $n: no ready line"
  grep -qi "fatal" "$work/out$n" && fail "run $n: fatal message"
done

before="$(reports 1 | head -1)"
after="$(reports 1 | tail -1)"
echo "run 1: before: $before"
echo "run 1: after:  $after"
[ "$(reports 1 | wc -l)" -ge 3 ] || fail "run 1: the main menu did not come back after both screens"
read -r _ m0 e0 c0 _ w0 _ s0 <<< "$before"
read -r _ m1 e1 c1 _ w1 _ s1 <<< "$after"
[ "$m1" != "$m0" ] || fail "run 1: the music volume did not change ($m0)"
[ "$e1 $c1" = "$e0 $c0" ] || fail "run 1: other volumes changed ($e0 $c0 -> $e1 $c1)"
[ "$s1" != "$s0" ] || fail "run 1: the stored window mode did not change ($s0)"
[ "$w1" = "$s1" ] || fail "run 1: the window ($w1) does not follow the stored mode ($s1)"
[ -n "$(find "$XDG_DOCUMENTS_DIR" -name settings.dat -size 728c)" ] || fail "no settings file written"

restarted="$(reports 2 | head -1)"
echo "run 2: $restarted"
[ "$restarted" = "$after" ] || fail "run 2: read back \"$restarted\", expected \"$after\""
echo "kickvale options: passed"
exit 0
