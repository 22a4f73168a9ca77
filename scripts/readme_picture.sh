#!/usr/bin/env bash
# Makes the README's pictures headless, from the game and its generated data
# in the build folder, with scripted keys (KV_INPUT_SCRIPT), in two runs side
# by side:
#   docs/kickoff.png      the kick-off, on the end-to-end test's road (the
#                         keyboard plays the home side), at a match frame;
#   docs/main_menu.png    the main menu,
#   docs/team_select.png  the team select (the home side's featured clubs),
#   docs/match.png        a match in play and
#   docs/result.png       the result screen after the final whistle, on the
#                         road of the watched match (both sides left to the
#                         computer, each half cut to 10 seconds).
# Usage: scripts/readme_picture.sh [build dir] [match frame]  (build, 235:
# just after the computer's taker kicks off, 1.5 seconds after the whistle)
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
frame="${2:-235}"
game="$build/kickvale"
datagen="$build/tools/kvdatagen"
. "$root/tests/e2e/e2e_install.sh"
e2e_install
{
  echo "seed 20261214"
  echo "unpaced"
  echo "capture-frame $frame $work/kickoff.ppm"
  # The capture is taken by a later present: a few frames of margin.
  echo "quit-frame $((frame + 10))"
  e2e_keys_to_kickoff
} > "$work/keys1"
{
  echo "seed 20261216"
  echo "unpaced"
  echo "period-seconds 10"
  e2e_keys_watch_to_kickoff "$work/main_menu.ppm" "$work/team_select.ppm"
  # About five seconds after the computer's kick-off.
  echo "frames 500"
  echo "capture $work/match.ppm"
  # The result menu once it has faded in.
  echo "stage 81"
  echo "frames 240"
  echo "capture $work/result.ppm"
  echo "frames 10"
  echo "press Return"
  echo "stage 40"
  echo "frames 120"
  echo "press Up"
  e2e_keys_quit_answer
} > "$work/keys2"
e2e_run 1 600 own-documents &
e2e_run 2 900 own-documents &
wait
mkdir -p "$root/docs"
for picture in kickoff main_menu team_select match result; do
  [ -s "$work/$picture.ppm" ] || { echo "no picture $picture"; grep -v '^\[' "$work/out1" "$work/out2" | tail -20; exit 1; }
  python3 "$root/scripts/ppm_to_png.py" "$work/$picture.ppm" "$root/docs/$picture.png"
  echo "docs/$picture.png written"
done
