#!/usr/bin/env bash
# kvmatch with a stored set-up: the team settings test that picks 4-4-2 A-1
# and moves one player on the position editor's diagram writes its slot file
# (KV_TEST_SETUP_FILE); kvmatch plays side 0 from it and its kick-off table
# must show the edited depth and width of the moved player (line-up
# position 2: 4-4-2 A-1's (9, 41) moved to (12, 53)) and every other outfield player of side 0 across the pitch
# where his formation place puts him (two thirds of it for the side that
# does not kick off), the taker and the team-mate at the ball aside.
# Usage: kvmatch_setup.sh <test_frontend_team_settings> <kvmatch>
set -eu
tests="$1"
kvmatch="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/setups.dat"
KV_TEST_SETUP_FILE="$file" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$tests" --gtest_filter='FormationKickOff.*' > "$work/test.log" 2>&1 || {
  echo "FAIL: the set-up test failed"; cat "$work/test.log"; exit 1; }
[ -s "$file" ] || { echo "FAIL: no slot file written"; exit 1; }
"$kvmatch" --seed 3 --minutes 5 --setup "0,$file" > "$work/match.txt" || {
  echo "FAIL: kvmatch did not reach full time"; cat "$work/match.txt"; exit 1; }
"$kvmatch" --setup "0,$work/none.dat" > /dev/null 2>&1 && { echo "FAIL: a missing file was taken"; exit 1; }
awk '
  /^kick-off places, team 0/ { on = 1; factor = ($0 ~ /kicks off/) ? 1.0 : 2.0 / 3.0; next }
  /^kick-off places, team 1/ { on = 0 }
  on && $1 ~ /^[0-9]+$/ {
    pos = $1; depth = $2; width = $3; fz = $6; z = $9
    if (pos == 2) { moved = 1; if (depth != 12 || width != 53) { print "FAIL: position 2 at " depth "," width; bad = 1 } }
    if (pos >= 1 && $NF != "*") {
      d = z - fz * factor; if (d < 0) d = -d
      if (d > 2) { print "FAIL: position " pos " stands at z " z " for a place of " fz; bad = 1 }
      ++checked
    }
  }
  END {
    if (!moved || checked < 8) { print "FAIL: no kick-off table (" checked " rows)"; exit 1 }
    exit bad
  }' "$work/match.txt" || { cat "$work/match.txt"; exit 1; }
echo "kvmatch set-up: the moved player and his team-mates kick off at the edited places"
