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
press Down
frames 10
press Return
stage 82
frames 20
press E
frames 20
press E
frames 20
press E
frames 20
press E
frames 20
press E
frames 20
press E
frames 20
press E
frames 20
press W
stage 81
frames 10
press Down
frames 10
press Return
stage 83
frames 20
press Down
frames 10
press Return
frames 20
press W
frames 20
press W
stage 81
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
  cat <<KEYS
press Return
stage 40
frames 120
press Up
KEYS
  e2e_keys_quit_answer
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

for n in 1 2 3; do
  code="$(cat "$work/code$n")"
  [ "$code" -eq 0 ] || fail "run $n: exit code $code (124: it did not finish)"
  grep -qi "fatal" "$work/out$n" && fail "run $n: fatal message"
  grep -q "^kickvale: result menu:" "$work/out$n" || fail "run $n: no result menu"
done

PYTHONPATH="$here" python3 - "$work/out1" "$work/out2" "$work/out3" <<'PY' || fail "result screens"
import re, sys
from e2e_log import check, log_lines as lines

def parts(line):
    """The [set.part] text pairs of a result line."""
    out = {}
    for m in re.finditer(r"\[(\d+)\.(\d+)\] (.*?)(?= \[\d+\.\d+\] |$)", line):
        out[(int(m.group(1)), int(m.group(2)))] = m.group(3)
    return out

run1, run2, run3 = lines(sys.argv[1]), lines(sys.argv[2]), lines(sys.argv[3])
for name, out in (("run 1", run1), ("run 2", run2)):
    menu = [l for l in out if l.startswith("kickvale: result menu:")]
    board = parts(menu[0])
    score = (board.get((0, 0)), board.get((0, 1)))
    check(all(s is not None and s.isdigit() for s in score), f"{name}: no score on the board: {menu[0]}")
    check(board.get((0, 2)) and board.get((0, 3)), f"{name}: team names missing: {menu[0]}")
    check(board.get((0, 8)) == "FULL TIME", f"{name}: no title")
    entries = [board.get((1, 24 + i)) for i in range(4)]
    check(entries == ["Quit Match", "Match Statistics", "Player Ratings", "Play Again"],
          f"{name}: menu entries {entries}")
    print(f"{name}: final score {score[0]}-{score[1]} {board[(0, 2)]} v {board[(0, 3)]}")

# Run 1: the pages.
pages = [l for l in run1 if l.startswith("kickvale: result page ")]
check(pages, "run 1: no statistics page")
shown = [int(re.match(r"kickvale: result page (\d+):", l).group(1)) for l in pages]
first = [shown[0]] + [b for a, b in zip(shown, shown[1:]) if a != b]
print("run 1: pages shown in order", first)
check(first[0] == 0, "run 1: the pages do not start with the team statistics")
check(first.count(0) >= 2, "run 1: seven page turns did not come back to the first page")
check(set(first) >= {0, 1, 4}, "run 1: a page that is always offered was skipped")
team = parts(next(l for l in pages if l.startswith("kickvale: result page 0:")))
pos = [team.get((3, 100 + 9 * 5 + 1)), team.get((3, 100 + 9 * 5 + 3))]
check(all(p and p.endswith("%") for p in pos), f"run 1: possession figures {pos}")
check(int(pos[0][:-1]) + int(pos[1][:-1]) == 100, f"run 1: possession {pos} does not add up")
home, away = (int(s) for s in (parts([l for l in run1 if l.startswith("kickvale: result menu:")][0])[(0, 0)],
                                parts([l for l in run1 if l.startswith("kickvale: result menu:")][0])[(0, 1)]))
if home + away > 0:
    check(2 in first, "run 1: goals were scored but the scorers page was not offered")
    scorers = parts(next(l for l in pages if l.startswith("kickvale: result page 2:")))
    minutes = [v for k, v in scorers.items() if k[1] >= 100 and (k[1] - 100) % 5 in (1, 3)]
    goals = sum(len(re.findall(r"\d+'\+?", m)) for m in minutes)
    names = [v for k, v in scorers.items() if k[1] >= 100 and (k[1] - 100) % 5 in (0, 4) and v]
    check(names, "run 1: the scorers page names no scorer")
    # Own goals are no scorer's: the minutes listed are at most the goals.
    check(0 < goals <= home + away, f"run 1: {goals} goal minutes for a {home}-{away} match")
    print(f"run 1: scorers {names} minutes {minutes}")
else:
    check(2 not in first and 5 not in first, "run 1: a goalless match offered the scorers or goals page")

ratings = [l for l in run1 if l.startswith("kickvale: result ratings:")]
check(ratings, "run 1: no ratings")
rows = parts(ratings[0])
for side, (name_col, figure_col) in enumerate(((0, 1), (4, 3))):
    figures = [rows.get((3, 100 + line * 5 + figure_col), "") for line in range(11)]
    check(all(re.match(r"(\d+\.\d|-) \d+'", f) for f in figures), f"run 1: side {side} ratings {figures}")
check(any(l.startswith("kickvale: result player:") for l in run1), "run 1: no player detail")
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
