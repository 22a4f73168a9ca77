#!/usr/bin/env bash
# Watches a whole match with no hands on the controls, headless: scripted keys
# (KV_INPUT_SCRIPT) go from the title to the side select, where the keyboard
# is moved from the home side to the centre (Right), so both sides are left
# to the computer; they pick the teams, kits and match settings as offered
# and skip the walk-out. From the kick-off on no key is pressed: the match
# (each half cut to 10 seconds of play) plays itself to the final whistle
# and the result menu, from where the keys go back to the main menu and
# quit. A side the keyboard plays would hold the kick-off until its taker
# kicks off; here the computer's takers take every restart.
# Checks:
#   - the run exits 0 with no fatal message;
#   - the match kicks off and plays: the ball has left the centre spot by
#     the report at 5 s;
#   - the final whistle brings the result menu with a score;
#   - the memory areas are within their sizes at every report.
# Usage: kickvale_watch.sh <kickvale> <kvdatagen>
set -u
game="$1"
datagen="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/e2e_install.sh"
e2e_install || fail "data generation"

{
  cat <<KEYS
seed 20261216
unpaced
period-seconds 10
report-frames 1 300 900
KEYS
  e2e_keys_watch_to_kickoff
  cat <<KEYS
# No key from here until the result menu (stage 81).
stage 81
frames 30
KEYS
  e2e_keys_result_to_quit
} > "$work/keys1"
e2e_run 1 900 own-documents

e2e_check_runs 1
grep -q "^kickvale: match 1 playing from frame" "$work/out1" || fail "the match did not start"
[ "$(grep -c '^kickvale: memory areas within their sizes' "$work/out1")" -eq 3 ] ||
  fail "memory areas not within their sizes"
# The kick-off was taken with no key pressed: by the report at 5 s the ball
# lies off the centre spot (more than 64 pitch units).
play="$(grep '^kickvale: play situation' "$work/out1" | sed -n 2p)"
read -r bx bz < <(echo "$play" | sed -n 's/^kickvale: play situation [0-9]* ball at \(-*[0-9]*\) \(-*[0-9]*\)$/\1 \2/p')
[ -n "${bx:-}" ] || fail "no play report at 5 s"
awk -v x="$bx" -v z="$bz" 'BEGIN { exit !(x * x + z * z > 64 * 64) }' ||
  fail "the kick-off was not taken: the ball is on the centre spot at 5 s"
menu="$(grep -m1 '^kickvale: result menu:' "$work/out1")"
[ -n "$menu" ] || fail "no result menu after the final whistle"
score="$(echo "$menu" | sed -n 's/^kickvale: result menu: \[0\.0\] \([0-9]*\) \[0\.1\] \([0-9]*\) .*/\1-\2/p')"
[ -n "$score" ] || fail "no score on the result menu: $menu"
echo "kickvale watch: final score $score"
echo "kickvale watch: passed"
exit 0
