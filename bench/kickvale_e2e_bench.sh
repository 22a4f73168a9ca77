#!/usr/bin/env bash
# The whole game measured end to end, headless on the software renderer
# (Mesa llvmpipe) at 640x480: the keys of the end-to-end test take it from
# the title to the kick-off and 60 s of match. Two runs:
#   unpaced  the logic cost of a frame (ns, and its share of 1/60 s) and the
#            drawing cost (ms), with no wait for the 60 Hz grid;
#   paced    the frames a second the game keeps, and the peak memory.
# Each prints one line for the title and one for the match.
# Usage: bench/kickvale_e2e_bench.sh [build dir]   (default: build)
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
game="$build/kickvale"
datagen="$build/tools/kvdatagen"
. "$root/tests/e2e/e2e_install.sh"
e2e_install

for pacing in unpaced paced; do
  {
    echo "seed 20261214"
    [ "$pacing" = unpaced ] && echo "unpaced"
    echo "measure"
    echo "report-frames 3600"
    echo "quit-frame 3600"
    # 300 frames at the title before the keys go on.
    echo "stage 30"
    echo "frames 300"
    sed -n '/^tap Return 12 until 41/,/^tap D 60 until 60/p' "$root/tests/e2e/kickvale_match.sh"
  } > "$work/keys-$pacing"
  KV_INPUT_SCRIPT="$work/keys-$pacing" "$game" > "$work/out-$pacing" 2>&1 || echo "$pacing run: exit code $?"
  echo "$pacing:"
  sed -n 's/^kickvale: measured \(title\|match\)/  \1/p' "$work/out-$pacing"
done
