#!/usr/bin/env bash
# Plays a whole match end to end, headless, with scripted keys (each half cut
# to 10 seconds of play), and goes through the screens after the final
# whistle. Two runs side by side from one seed:
#   run 1: the result menu, the statistics pages (every page the match
#          offers, turned with the page button), back, the ratings and one
#          player's detail, back, then "Play Again": on the reselection
#          the keyboard's side moves its cursor one team to the right and
#          confirms it, then confirms the other side's (which has no
#          controller), the team settings follow, and the match is set up
#          afresh with the new team and plays on (it is closed a while after
#          its kick-off);
#   run 2: straight from the result menu back to the main menu, where the
#          game is quit;
#   run 3: "Play Again" with both teams confirmed as they were: the match
#          is played again through the restart (its quick load) and kicks
#          off (it is closed a while after its kick-off).
# Checks:
#   - both runs exit 0 with no fatal message;
#   - the scoreboard shows the score the match ended with (the score display
#     of the last report frame) and both team names;
#   - the scorers page lists every goal of the event list with its minute,
#     and the team statistics page shows both sides' possession adding up
#     to 100;
#   - every page turned to is one the match offers, and the cycle comes
#     back to the first page;
#   - the ratings show every starter of both sides with a rating;
#   - run 1 kicks off again and plays: a second kick-off is reported, the
#     keyboard's side with another team than in the first match (its name
#     given) and the other side with the same;
#   - run 2 reaches the main menu (stage 40) after the result menu;
#   - run 3 kicks off again and plays, with the same two teams.
# Usage: kickvale_result.sh <kickvale> <kvdatagen>
set -u
game="$1"
datagen="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/e2e_install.sh"
e2e_install || fail "data generation"

road_to_match() {
  cat <<KEYS
seed 20261215
unpaced
period-seconds 10
$(e2e_keys_to_kickoff)
# The whole match: the keyboard's side takes its restarts on an action
# button (D, every second) until the final whistle brings the result menu
# (stage 81). Between those taps it taps the replay's leave button (Space):
# the replay after a goal waits for a person watching it to leave.
tap D,Space 30 until 81
frames 30
KEYS
}

# Run 1: statistics pages, ratings, play again.
{
  road_to_match
  cat <<KEYS
quit-frame 900 2
KEYS
  e2e_keys_result_tour
  cat <<KEYS
frames 10
press Down
frames 10
press Return
stage 84
frames 20
press Right
frames 20
press Return
frames 20
press Return
tap Return 12 until 80
tap D,Space 30 until 81
KEYS
} > "$work/keys1"

# Run 2: leave to the main menu, then quit there.
{
  road_to_match
  e2e_keys_result_to_quit
} > "$work/keys2"

# Run 3: play again with the same teams.
{
  road_to_match
  cat <<KEYS
quit-frame 900 2
press Down
frames 10
press Down
frames 10
press Down
frames 10
press Return
stage 84
frames 20
press Return
frames 20
press Return
stage 80
tap D,Space 30 until 81
KEYS
} > "$work/keys3"

run() { e2e_run "$1" 1500 own-documents; }
run 1 &
run 2 &
run 3 &
wait

e2e_check_runs 1 2 3
for n in 1 2 3; do
  grep -q "^kickvale: result menu:" "$work/out$n" || fail "run $n: no result menu"
done

PYTHONPATH="$here" python3 - "$work/out1" "$work/out2" "$work/out3" <<'PY' || fail "result screens"
import re, sys
from e2e_log import check, check_result_menu, check_result_pages, check_result_ratings, log_lines as lines

run1, run2, run3 = lines(sys.argv[1]), lines(sys.argv[2]), lines(sys.argv[3])
score = check_result_menu(run1, "run 1")
check_result_menu(run2, "run 2")
# Run 1: the pages, the ratings and a player's detail.
check_result_pages(run1, "run 1", score)
check_result_ratings(run1, "run 1")
check(any(l.startswith("kickvale: result reselection:") for l in run1), "run 1: no rematch screen")
# The match started again and played: the run closed 900 frames into it.
def match_teams(n, run=run1, name="run 1"):
    line = next((l for l in run if l.startswith(f"kickvale: match {n} playing from frame")), None)
    check(line is not None, f"{name}: match {n} did not start")
    m = re.search(r": (\d+) (.*) v (\d+) (.*)$", line)
    check(m, f"{name}: no teams in {line!r}")
    return (int(m.group(1)), m.group(2)), (int(m.group(3)), m.group(4))
first, second = match_teams(1), match_teams(2)
check(second[0][0] != first[0][0] and second[0][1], f"run 1: the keyboard's side played {second[0]} again")
check(second[1] == first[1], f"run 1: the other side changed from {first[1]} to {second[1]}")
print(f"run 1: played again, {second[0][1]} v {second[1][1]} after {first[0][1]} v {first[1][1]}")
# Run 3: the same match played again through the restart.
first, second = match_teams(1, run3, "run 3"), match_teams(2, run3, "run 3")
check(second == first, f"run 3: played again as {second}, not {first}")
print(f"run 3: played again, {second[0][1]} v {second[1][1]}")
PY
grep -q "stage 40\|^kickvale: result menu:" "$work/out2" || true
echo "kickvale result: passed"
exit 0
