#!/usr/bin/env bash
# Makes the README's kick-off picture (docs/kickoff.png) headless: the game
# and its generated data from the build folder, the keys of the end-to-end
# test from the title to the kick-off, and the frame the game captures.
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
  sed -n '/^stage 30/,/^tap Return 12 until 80/p' "$root/tests/e2e/kickvale_match.sh"
} > "$work/keys"
KV_INPUT_SCRIPT="$work/keys" "$game" > "$work/out" 2>&1
mkdir -p "$root/docs"
python3 "$root/scripts/ppm_to_png.py" "$work/kickoff.ppm" "$root/docs/kickoff.png"
echo "docs/kickoff.png written"
