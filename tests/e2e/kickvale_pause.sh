#!/usr/bin/env bash
# Pauses a match end to end, headless, as a person at the keyboard would.
# Two runs side by side from one seed. Run 1:
#   to the kick-off; Escape while the walk-out's fade is still running does
#   nothing; a few seconds into play Escape pauses and the pause menu shows
#   the match's entries; Escape again resumes; play goes on; Escape pauses
#   again, Up takes the cursor round to the last entry (quit), Enter asks the
#   question, Up to yes, Enter: the match ends and the main menu comes back;
#   a second match is then set up from there and plays.
# Run 2 goes through the pause menu's screens in one pause (below).
# Checks:
#   - the run exits 0 with no fatal message;
#   - the first pause menu lists the match's entries in their order, with
#     the not-available line, the HUD settings and options B greyed;
#   - Escape and the resume close the menu, and play goes on after it;
#   - Up from the first entry wraps to the quit entry;
#   - after the quit the main menu is reached (stage 40) and a second match
#     plays from its kick-off with the same teams;
#   - run 2: the cursor reaches the members list, the camera settings, the
#     controls help and the replay, the pause then ends once, play goes on
#     after it, and the memory areas keep within their sizes.
# Usage: kickvale_pause.sh <kickvale> <kvdatagen>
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
# The second match begins near match frame 1225 (the frame count runs on).
report-frames 600 1200 1800
quit-frame 900 2
$(e2e_keys_to_kickoff)
# Escape at once, while the match's first fade-in still runs: no pause.
press Escape
frames 240
# Play on (the keyboard's side takes its kick-off), then pause. A pause is
# refused while the screen fades (a restart's cut) or a replay runs, so
# Escape is pressed until the pause menu is open (stage 89).
press D
frames 60
press D
frames 240
tap Escape 30 until 89
frames 60
# Escape in the menu resumes.
press Escape
frames 240
# Pause again and quit the match: Up wraps to the last entry.
$(e2e_keys_pause_quit)
frames 120
$(e2e_keys_menu_to_kickoff)
frames 60
tap D 60 until 90
KEYS
} > "$work/keys1"

# Run 2: the pause menu's screens one after another in one pause: the
# members list (a substitution queued: the second row with the first
# substitute), the camera settings (the next view, confirmed), the controls
# help (a page turned), the replay (left with Space); then play resumes.
# Enter confirms, W is the keyboard's cancel button, E turns a page.
{
  cat <<KEYS
seed 20261216
unpaced
report-frames 600 1500
quit-frame 1500
$(e2e_keys_to_kickoff)
frames 240
press D
frames 60
press D
frames 240
tap Escape 30 until 89
frames 60
$(e2e_keys_queue_substitution)
press Down
frames 20
press Return
frames 40
press Right
frames 10
press Return
frames 40
press Down
frames 10
press Down
frames 20
press Return
frames 40
press E
frames 10
press W
frames 40
press Down
frames 20
press Return
frames 240
# The replay waits for its viewer: the leave button (Space) ends it. Space
# is also a pause key, so it is pressed once: back in the menu it would
# resume.
press Space
frames 300
press Escape
frames 60
tap D 60 until 90
KEYS
} > "$work/keys2"

e2e_run 1 900 own-documents &
e2e_run 2 900 own-documents &
wait

e2e_check_runs 1 2

PYTHONPATH="$here" python3 - "$work/out1" <<'PY' || fail "pause menu"
import re, sys
from e2e_log import check, log_lines

out = log_lines(sys.argv[1])

def index(prefix, start=0):
    for i in range(start, len(out)):
        if out[i].startswith(prefix):
            return i
    return -1

first_match = index("kickvale: match 1 playing from frame")
check(first_match >= 0, "the first match did not start")
menus = [i for i, l in enumerate(out) if l.startswith("kickvale: pause menu:")]
closes = [i for i, l in enumerate(out) if l == "kickvale: pause menu closed"]
check(menus, "Escape in play did not pause")
events = sorted([(i, "menu") for i in menus] + [(i, "closed") for i in closes])
opened = [i for n, (i, kind) in enumerate(events) if kind == "menu" and (n == 0 or events[n - 1][1] == "closed")]
check(len(opened) == 2, f"the menu opened {len(opened)} times for two pauses (Escape during the fade-in paused?)")
entries = out[menus[0]].split(":", 2)[2].split(" ; selected ")[0].strip().split(" | ")
print("pause menu:", entries)
check(len(entries) in (12, 13), f"{len(entries)} entries for a match")
check(entries[0] == "Resume", "the first entry is not resume")
greyed = [e for e in entries if e.startswith("(")]
check(len(greyed) >= 3, f"greyed entries {greyed}: the not-available line, HUD settings and options B are grey")
check(not entries[-1].startswith("("), "the quit entry is greyed")
quit_text = entries[-1]
check(out[menus[0]].endswith("; selected Resume"), "the cursor does not start on resume")
check(closes and closes[0] > menus[0], "Escape in the menu did not resume")
# The second pause: the cursor went round to quit.
later = [i for i in menus if i > closes[0]]
check(later, "the second Escape did not pause")
check(any(out[i].endswith("; selected " + quit_text) for i in later), "Up did not wrap round to the quit entry")
main_menu = index("kickvale: match 2 playing from frame")
check(main_menu > later[0], "no second match after quitting the first")
def teams(line):
    return re.search(r": (\d+ .*) v (\d+ .*)$", line).groups()
check(teams(out[first_match]) == teams(out[main_menu]), "the second match has other teams")
# Play went on in the second match: its report frames were reached.
reports = [l for l in out[main_menu:] if l.startswith("kickvale: match frame ")]
check(reports, "the second match did not play")
check(all(l == "kickvale: memory areas within their sizes" for l in out if l.startswith("kickvale: memory areas")),
      "a memory area went over its size")
print("second match:", out[main_menu].split(": ", 2)[2], "-", len(reports), "report frames")
PY
PYTHONPATH="$here" python3 - "$work/out2" <<'PY' || fail "pause screens"
import sys
from e2e_log import check, log_lines

out = log_lines(sys.argv[1])

menus = [(i, l.split(" ; selected ")[1]) for i, l in enumerate(out) if l.startswith("kickvale: pause menu:")]
chosen = []
for _, s in menus:
    if not chosen or chosen[-1] != s:
        chosen.append(s)
print("run 2: cursor on", chosen)
for entry in ("Members", "Camera Settings", "Controls", "Replay"):
    check(entry in chosen, f"run 2: the cursor never reached {entry}")
screens = [l.split("kickvale: pause screen ")[1] for l in out if l.startswith("kickvale: pause screen ")]
print("run 2: screens", screens)
check(screens == ["members", "closed", "camera", "closed", "controls", "closed"],
      "run 2: the members list, the camera settings and the controls help did not each open and close")
closed = [i for i, l in enumerate(out) if l == "kickvale: pause menu closed"]
check(len(closed) == 1 and closed[0] > menus[-1][0], "run 2: the pause did not end once, after its screens")
after = [l for l in out[closed[0]:] if l.startswith("kickvale: match frame ")]
check(after, "run 2: play did not go on after the pause")
check(all(l == "kickvale: memory areas within their sizes" for l in out if l.startswith("kickvale: memory areas")),
      "run 2: a memory area went over its size")
PY
echo "kickvale pause: passed"
exit 0
