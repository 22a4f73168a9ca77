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
#                         computer, each half cut to 10 seconds);
#   docs/celebration.png  the scorer's celebration after the first goal and
#   docs/replay.png       its replay, in further runs on the same road
#                         with the match at its own length (five minutes):
#                         a few seeds side by side, since a match may bring
#                         no goal.
# The pictures are written again on every run (docs/*.png replaced).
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
  e2e_keys_result_to_quit
} > "$work/keys2"
# The goal's pictures: the celebration two and a half seconds after the
# goal stops play (stage 86), the replay two seconds into it (stage 87),
# written to PREFIX-celebration.ppm and PREFIX-replay.ppm.
goal_keys() {
  echo "seed $1"
  echo "unpaced"
  e2e_keys_watch_to_kickoff
  printf 'stage 86\nframes 150\ncapture %s\nstage 87\nframes 120\ncapture %s\n' \
    "$2-celebration.ppm" "$2-replay.ppm"
}
# Goals are few: the seeds are played four at a time, side by side, until a
# match gives both pictures (the first seed of the batch that has them). A
# run ends once it has them or its match reaches the result menu without a
# goal; the others of the batch are then ended too.
goal_pictures() {
  local batch seed pid running found
  for batch in "20261216 20261217 20261218 20261219" "20261220 20261221 20261222 20261223"; do
    declare -A pids=()
    for seed in $batch; do
      goal_keys "$seed" "$work/g$seed" > "$work/keys-g$seed"
      mkdir -p "$work/run-g$seed" "$work/docs-g$seed"
      XDG_RUNTIME_DIR="$work/run-g$seed" XDG_DOCUMENTS_DIR="$work/docs-g$seed" KV_INPUT_SCRIPT="$work/keys-g$seed" \
        timeout 2400 "$game" > "$work/out-g$seed" 2>&1 &
      pids[$seed]=$!
    done
    found=""
    while [ -z "$found" ]; do
      running=0
      for seed in $batch; do
        pid="${pids[$seed]}"
        kill -0 "$pid" 2>/dev/null || continue
        if grep -q "^kickvale: frame captured $work/g$seed-replay.ppm" "$work/out-g$seed"; then
          found="$seed"
          break
        fi
        if grep -q "^kickvale: result menu:" "$work/out-g$seed"; then kill "$pid" || true; continue; fi
        running=1
      done
      [ "$running" = 1 ] || break
      sleep 2
    done
    for seed in $batch; do
      kill "${pids[$seed]}" 2>/dev/null || true
      wait "${pids[$seed]}" 2>/dev/null || true
    done
    if [ -n "$found" ]; then
      mv "$work/g$found-celebration.ppm" "$work/celebration.ppm"
      mv "$work/g$found-replay.ppm" "$work/replay.ppm"
      echo "goal pictures from seed $found"
      return 0
    fi
  done
  echo "no goal in the watched matches"
  return 1
}
e2e_run 1 600 own-documents &
e2e_run 2 900 own-documents &
goal_pictures &
goals=$!
wait "$goals" || true
wait
mkdir -p "$root/docs"
for picture in kickoff main_menu team_select match result celebration replay; do
  [ -s "$work/$picture.ppm" ] || { echo "no picture $picture"; grep -hv '^\[' "$work"/out* | tail -20; exit 1; }
  python3 "$root/scripts/ppm_to_png.py" "$work/$picture.ppm" "$root/docs/$picture.png"
  echo "docs/$picture.png written"
done
