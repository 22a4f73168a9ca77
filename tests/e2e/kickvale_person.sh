#!/usr/bin/env bash
# A person's whole game, headless, played by scripted keys (KV_INPUT_SCRIPT)
# twice with one seed, the runs side by side:
#   the title, the main menu and its first list, the ordinary match (its
#   match length the shortest, five minutes), the side select with the
#   keyboard on the home side, both teams, the kits and the match settings;
#   the team settings before the match confirmed and the scenes before it
#   skipped all at once (Space, the keyboard's START button);
#   in the match the keyboard's player takes the home side's restarts and
#   plays: the lob (D), pass (X) and shoot (A) buttons in turn, one every
#   20 frames, all match long (a goal's celebration is skipped with the
#   same buttons; a replay, which those buttons can turn into the viewer's
#   own replay that runs while he keeps pressing, and the highlights at the
#   end of a period, which show their clips again and again while a person
#   watches, are left with START, Space, tapped while they show);
#   while the kick-off waits for the keyboard's taker, the pause menu
#   (Escape): the members list, a substitution queued (the second row for
#   the first substitute), back, and play resumed (Escape); the substitution
#   is made at the next stoppage; after 30 seconds of play the pause menu
#   again, left at once (Escape);
#   the final whistle: the result menu, the statistics pages turned round,
#   the ratings and a player's detail, then "Quit Match" to the main menu,
#   where the game is quit.
# Checks:
#   - both runs exit 0 with no fatal message, and the memory areas are within
#     their sizes at every report;
#   - the match state hash at every report frame is the same in both runs;
#   - the kick-off was taken (by the keyboard's taker: the kick-off waits
#     for him) and play goes on: at the first report after it play is no
#     longer at the kick-off;
#   - the keyboard's player made at least one pass and one shot in open play
#     over the whole match (the count the game prints when play ends at the
#     final whistle, both halves);
#   - the pause menu opened the members list and closed; the substitution
#     was made: the result screens offer the substitutions page, and it
#     lists one made in the first half (the computer's manager makes his
#     late in the match);
#   - the result menu shows the score and both teams; the pages come round
#     to the first one, the ratings show every starter;
#   - the main menu comes back after the match (its second report of the
#     options).
# Usage: kickvale_person.sh <kickvale> <kvdatagen>
set -u
game="$1"
datagen="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/e2e_install.sh"
e2e_install || fail "data generation"

# The person's buttons in play, N times each in turn, one every 20 frames.
play_for() {
  for ((i = 0; i < $1; ++i)); do printf 'press D\nframes 17\npress X\nframes 17\npress A\nframes 17\n'; done
}

# The pause menu with a substitution queued, then Escape resumes. The keys
# are blind: they count entries down from the top of the menu, and the
# menu offers the restart's taker entry whenever the keyboard's side has a
# set piece to take (a throw-in, a free kick, a corner or a penalty), which
# moves the members entry one down. So the substitution is queued while the
# kick-off waits for the keyboard's taker, where the menu is the same
# whatever the play.
substitution() {
  printf 'tap Escape 30 until 89\nframes 60\n'
  e2e_keys_queue_substitution
  printf 'press Escape\nframes 60\n'
}

# The pause menu a while into play, opened and left at once (Escape resumes
# whatever entry the cursor is on).
pause_and_resume() {
  printf 'tap Escape 30 until 89\nframes 60\npress Escape\nframes 60\n'
}

# The seed picks a match: the presses come blind, so whether the shoot press
# meets the ball at the keyboard's player's feet is the match's chance; in
# this one it does, and the pass press too.
{
  cat <<KEYS
seed 91
unpaced
report-options
report-frames 1 1800 3600 5400 7200 9000 10800 12600 14400 16200
KEYS
  e2e_keys_to_kickoff skip
  substitution
  play_for 30
  pause_and_resume
  echo "tap D,X,A 20 until 81 at 87,88 Space"
  echo "frames 30"
  e2e_keys_result_tour
  cat <<KEYS
frames 10
press Up
frames 10
press Up
frames 10
KEYS
  e2e_keys_result_to_quit
} > "$work/keys1"
cp "$work/keys1" "$work/keys2"

e2e_run 1 1500 own-documents &
e2e_run 2 1500 own-documents &
wait

e2e_check_runs 1 2
hashes() { grep "^kickvale: match frame .* hash" "$work/out$1"; }
[ "$(hashes 1 | wc -l)" -eq 10 ] || fail "run 1: $(hashes 1 | wc -l) report frames of 10"
[ "$(hashes 1)" = "$(hashes 2)" ] || fail "the two runs differ: $(hashes 1) / $(hashes 2)"
hashes 1 | tail -1

PYTHONPATH="$here" python3 - "$work/out1" <<'PY' || fail "run 1"
import re, sys
from e2e_log import check, check_result_menu, check_result_pages, check_result_ratings, log_lines, result_parts

out = log_lines(sys.argv[1])
check(all(l == "kickvale: memory areas within their sizes" for l in out if l.startswith("kickvale: memory areas")),
      "a memory area went over its size")
plays = [l for l in out if l.startswith("kickvale: play situation")]
check(len(plays) >= 2 and not plays[1].startswith("kickvale: play situation 0 "),
      f"the kick-off was not taken by the report at 30 s: {plays[1:2]}")
made = [l for l in out if l.startswith("kickvale: controlled players made")]
# One count at each report frame and the whole match's when play ends.
reports = [l for l in out if re.match(r"kickvale: match frame \d+ hash", l)]
check(len(made) > len(reports), "no count of the keyboard's play at the final whistle")
m = re.match(r"kickvale: controlled players made (\d+) passes and (\d+) shots", made[-1] if made else "")
check(m, "no report of the keyboard's play")
passes, shots = int(m.group(1)), int(m.group(2))
print(f"the keyboard's player: {passes} passes and {shots} shots in open play")
check(passes >= 1 and shots >= 1, "the keyboard's player made no pass or no shot")
screens = [l.split("kickvale: pause screen ")[1] for l in out if l.startswith("kickvale: pause screen ")]
check(screens[:2] == ["members", "closed"], f"the pause menu did not open and close the members list: {screens}")
check("kickvale: pause menu closed" in out, "the pause did not end")
score = check_result_menu(out, "run 1")
pages = check_result_pages(out, "run 1", score)
check(6 in pages, "the substitution was not made: no substitutions page")
# The substitutions page: a row of five parts a substitution (the player
# who went off, the minute, the one who came on); the person's is the one
# made in the first half (the computer's manager makes his late).
subs = result_parts(next(l for l in out if l.startswith("kickvale: result page 6:")))
minutes = [int(re.match(r"\d+", v).group(0)) for k, v in subs.items()
           if k[0] == 3 and k[1] >= 100 and (k[1] - 100) % 5 == 1 and re.match(r"\d+", v)]
print("substitutions at minutes", minutes)
check(any(m < 45 for m in minutes), "no substitution in the first half: the queued one was not made")
check_result_ratings(out, "run 1")
menus = [l for l in out if l.startswith("kickvale: options ")]
check(len(menus) >= 2, "the main menu did not come back after the match")
PY
echo "kickvale person: passed"
exit 0
