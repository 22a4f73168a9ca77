#!/usr/bin/env bash
# The whole game measured end to end, each figure beside its goal:
#   logic    one match frame of 22 players with both computer teams
#            deciding, on one core (bench_team_ai; goal at most 80 us), and
#            the logic share of a frame in the game itself (input, logic
#            objects and the match frame);
#   draw     a match frame drawn on the software renderer (Mesa llvmpipe)
#            at 640x480, unpaced and paced (goal at most 8 ms);
#   memory   the private dirty memory in a match (/proc/<pid>/smaps_rollup,
#            the largest of the match's reports; goal at most 96 MB);
#   start    from the press of START MATCH to the kick-off on the generated
#            data, paced, twice (goal at most 3 s): with the scenes before
#            the match played out (Enter tapped through them: it skips a
#            scene at a time, but not the walk-out's shots), and with them
#            skipped all at once as a person does (Space, the keyboard's
#            START button, once the team settings are confirmed);
#   clone    with --clone-test only (it takes long, and wants two quiet
#            cores): a fresh clone of the committed tree runs ./test.sh on
#            two cores (taskset -c 0,1; goal at most 15 minutes).
# The game runs headless, its keys those of the end-to-end test from the
# title to the kick-off and 60 s of match, once unpaced (no wait for the
# 60 Hz grid, every file read settled in the frame that polls it) and once
# paced, and a third time paced with the scenes skipped, closed a second
# after the kick-off. Each figure is printed with its goal and "met" or
# "MISSED".
# Usage: bench/kickvale_e2e_bench.sh [--clone-test] [build dir]  (default: build)
set -eu
clone_test=0
if [ "${1:-}" = --clone-test ]; then clone_test=1; shift; fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
game="$build/kickvale"
datagen="$build/tools/kvdatagen"
. "$root/tests/e2e/e2e_install.sh"
e2e_install

# figure NAME VALUE UNIT GOAL: one line, the figure beside its goal (at most).
figure() {
  local verdict=met
  awk -v v="$2" -v g="$4" 'BEGIN { exit !(v <= g) }' || verdict=MISSED
  printf '  %-44s %10s %-3s  goal at most %s %s  %s\n' "$1" "$2" "$3" "$4" "$3" "$verdict"
}
# field LINE WORD: the number before WORD in a measured line.
field() { echo "$1" | sed -n "s/.* \([0-9.]*\) $2.*/\1/p"; }

echo "kickvale end to end, $(date -u '+%Y-%m-%d %H:%M') UTC, $(nproc) cores"

# The team-AI match frame on one core, the game's own benchmark of it.
ai_bench="$build/bench/bench_team_ai"
if [ -x "$ai_bench" ]; then
  ai="$("$ai_bench" --benchmark_filter=BM_MatchFrameBothTeamAi --benchmark_min_time=3 2>/dev/null |
    awk '$1 == "BM_MatchFrameBothTeamAi" { print $2 }')"
  [ -n "$ai" ] && figure "logic, 22 players, both computer teams" "$ai" us 80
else
  echo "  (no $ai_bench: configure with -DKV_BENCH=ON)"
fi

for pacing in unpaced paced; do
  {
    echo "seed 20261214"
    [ "$pacing" = unpaced ] && echo "unpaced"
    echo "measure"
    # The first report closes the stretch of the kick-off and the first
    # seconds; the second covers the next 50 s of play.
    echo "report-frames 600 3600"
    echo "quit-frame 3600"
    e2e_keys_to_kickoff
    echo "frames 360"
    echo "tap D 60 until 60"
  } > "$work/keys-$pacing"
  code=0
  KV_INPUT_SCRIPT="$work/keys-$pacing" timeout 900 "$game" > "$work/out-$pacing" 2>&1 || code=$?
  [ "$code" -eq 0 ] || echo "  $pacing run: exit code $code"
  grep -qi fatal "$work/out-$pacing" && echo "  $pacing run: $(grep -i -m1 fatal "$work/out-$pacing")"
  echo "$pacing:"
  sed -n 's/^kickvale: measured \(title\|match\)/    \1/p' "$work/out-$pacing"
  match="$(grep '^kickvale: measured match' "$work/out-$pacing" | tail -1)"
  [ -n "$match" ] || { echo "  $pacing run: no match measured"; continue; }
  logic_us="$(awk -v ns="$(field "$match" 'ns a frame')" 'BEGIN { printf "%.1f", ns / 1000 }')"
  echo "  logic in the game, $pacing: $logic_us us a frame (input, logic objects, match frame)"
  figure "draw, match frame at 640x480, $pacing" "$(field "$match" 'ms a frame')" ms 8
  if [ "$pacing" = paced ]; then
    dirty="$(grep '^kickvale: measured match' "$work/out-$pacing" |
      sed -n 's/.*private dirty \([0-9]*\) MB.*/\1/p' | sort -n | tail -1)"
    [ -n "$dirty" ] && figure "private dirty memory in a match" "$dirty" MB 96
    start="$(sed -n 's/^kickvale: measured start: \([0-9.]*\) s.*/\1/p' "$work/out-$pacing" | head -1)"
    [ -n "$start" ] && figure "START MATCH to the kick-off, scenes played" "$start" s 3
    sed -n 's/^kickvale: measured start: .*(\(.*\))$/    (\1)/p' "$work/out-$pacing" | head -1
  fi
done

# The start again, paced, the scenes before the match skipped; closed a
# second after the kick-off.
{
  echo "seed 20261214"
  echo "measure"
  echo "quit-frame 60"
  e2e_keys_to_kickoff skip
} > "$work/keys-skipped"
code=0
KV_INPUT_SCRIPT="$work/keys-skipped" timeout 900 "$game" > "$work/out-skipped" 2>&1 || code=$?
[ "$code" -eq 0 ] || echo "  skipped run: exit code $code"
echo "paced, the scenes before the match skipped:"
start="$(sed -n 's/^kickvale: measured start: \([0-9.]*\) s.*/\1/p' "$work/out-skipped" | head -1)"
[ -n "$start" ] && figure "START MATCH to the kick-off, scenes skipped" "$start" s 3
sed -n 's/^kickvale: measured start: .*(\(.*\))$/    (\1)/p' "$work/out-skipped" | head -1

if [ "$clone_test" = 1 ]; then
  # A fresh clone of the committed tree, its ./test.sh on two cores. The
  # compiler cache is the user's, as on any machine that built before
  # (KV_BENCH_NO_CCACHE=1 builds everything afresh).
  clone="$work/clone"
  git clone --quiet "$root" "$clone"
  [ "${KV_BENCH_NO_CCACHE:-0}" = 1 ] && export CCACHE_DISABLE=1
  started="$(date +%s)"
  code=0
  (cd "$clone" && taskset -c 0,1 ./test.sh) > "$work/clone-test" 2>&1 || code=$?
  minutes="$(awk -v s="$(( $(date +%s) - started ))" 'BEGIN { printf "%.1f", s / 60 }')"
  [ "$code" -eq 0 ] || { echo "  clone ./test.sh: exit code $code"; tail -20 "$work/clone-test"; }
  grep -m1 'tests passed' "$work/clone-test" | sed 's/^/  /' || true
  figure "fresh clone ./test.sh on 2 cores" "$minutes" min 15
fi
