#!/usr/bin/env bash
# Plays the game end to end, headless, as a person at the keyboard would:
# from the title through the main menu, the side select, both teams, the
# kits and the match settings to the kick-off and 60 seconds of match, twice
# with one seed (the runs side by side). The keys come from an input script
# (KV_INPUT_SCRIPT); the game says what it reached on its output. Checks:
#   - both runs exit 0 with no fatal message (no crash);
#   - the memory areas are within their sizes at every report frame;
#   - the match state hash at every report frame is the same in
#     both runs;
#   - the kick-off is taken: after 60 s play is no longer at the kick-off
#     and the ball has left the centre spot;
#   - play goes on: the ball is seen in at least three places at 30, 40,
#     50 and 60 s;
#   - nobody stands (slower than 1024) within 2 m of a loose ball in open
#     play for more than 3 s;
#   - the match is heard: the loudest sound the mixer put out between two
#     reports after the kick-off (the crowd and the whistles) is not
#     silence, and neither is the sound before the last report;
#   - the kick-off frame, read back from the device, shows both shirt
#     colours (KV_E2E_KITS=0 leaves this out) and a green pitch
#     (KV_E2E_PITCH=1 turns this on);
#   - the referee is on screen at the kick-off, drawn whole where the match
#     poses his head (a figure drawn at a third of his height fails);
#   - a third, short run watches from the stadium camera on the main stand's
#     gantry: its kick-off frame shows the far stand and the advertising
#     boards. It stops a second after the kick-off frame and is kept out of the
#     comparison, because what is on screen steers the game (the control
#     switch keeps a player who is in view, and figures culled from the view
#     skip the loose-ball contacts).
# Usage: kickvale_match.sh <kickvale> <kvdatagen>
set -u
game="$1"
datagen="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/e2e_install.sh"
e2e_install || fail "data generation"

# 60 s of match at 60 frames a second; the kick-off frame is captured once
# the players stand at their places.
match_frames=3600
capture_frame=300
keys() {
  cat <<KEYS
seed 20261214
unpaced
$([ "$1" = 3 ] && echo "camera-view 6")
report-frames 1 1800 2400 3000 $match_frames
capture-frame $capture_frame $work/kickoff$1.ppm
quit-frame $([ "$1" = 3 ] && echo $((capture_frame + 60)) || echo $match_frames)
$(e2e_keys_to_kickoff)
# In the match the keyboard's side takes its restarts (the kick-off, a
# throw-in, a goal kick) on an action button, as a person would: the second
# one (D) is tapped every second until the game leaves the match. The taps
# start once the kick-off frame is captured: the kick-off waits for the
# keyboard's taker, so that frame shows the players at their places.
frames 360
tap D 60 until 60
KEYS
}

run() {
  keys "$1" > "$work/keys$1"
  e2e_run "$1" 900 own-documents
}
run 1 &
run 2 &
run 3 &
wait
code="$(cat "$work/code3")"
[ "$code" -eq 0 ] || fail "run 3 (stadium camera): exit code $code"
grep -qi "fatal" "$work/out3" && fail "run 3 (stadium camera): fatal message"

for n in 1 2; do
  code="$(cat "$work/code$n")"
  [ "$code" -eq 0 ] || fail "run $n: exit code $code"
  grep -q "^kickvale: main loop running" "$work/out$n" || fail "run $n: no ready line"
  grep -qi "fatal" "$work/out$n" && fail "run $n: fatal message"
  grep -q "^kickvale: match frame $match_frames hash" "$work/out$n" || fail "run $n: the match did not play 60 s"
  [ "$(grep -c '^kickvale: memory areas within their sizes' "$work/out$n")" -eq 5 ] ||
    fail "run $n: memory areas not within their sizes"
done
# The runs are unpaced, and an unpaced run drives every file read to its
# end in the frame that polls it, so loads take the same frames in both.
hashes() { grep "^kickvale: match frame .* hash" "$work/out$1"; }
[ "$(hashes 1 | wc -l)" -eq 5 ] || fail "no hash at each report frame"
[ "$(hashes 1)" = "$(hashes 2)" ] || fail "the two runs differ: $(hashes 1) / $(hashes 2)"
echo "$(hashes 1)"

# The kick-off was taken: at the last report frame the situation is not the
# kick-off (0) and the ball lies off the centre spot (more than 64 pitch
# units, a quarter of a metre).
for n in 1 2; do
  play="$(grep '^kickvale: play situation' "$work/out$n" | tail -1)"
  echo "run $n: ${play#kickvale: }"
  read -r situation bx bz < <(echo "$play" | sed -n 's/^kickvale: play situation \([0-9]*\) ball at \(-*[0-9]*\) \(-*[0-9]*\)$/\1 \2 \3/p')
  [ -n "${situation:-}" ] || fail "run $n: no play report"
  [ "$situation" != 0 ] || fail "run $n: the kick-off was not taken"
  awk -v x="$bx" -v z="$bz" 'BEGIN { exit !(x * x + z * z > 64 * 64) }' ||
    fail "run $n: the ball is still on the centre spot ($bx, $bz)"
done

# Play goes on: over the last 30 s (reports at 30, 40, 50 and 60 s) the ball
# is seen in at least three different places, so a match that stalls after
# the kick-off (a holder nobody challenges, a ball nobody fetches) fails.
for n in 1 2; do
  places="$(grep '^kickvale: play situation' "$work/out$n" | tail -4 | sed 's/.* ball at //' | sort -u | wc -l)"
  [ "$places" -ge 3 ] || fail "run $n: the ball stood still over the last 30 s ($places places in 4 reports)"
done

# Nobody stands at a loose ball: the count over the whole 60 s, at the last
# report.
for n in 1 2; do
  stand="$(grep '^kickvale: loose-ball stand' "$work/out$n" | tail -1)"
  echo "run $n: ${stand#kickvale: }"
  over="$(echo "$stand" | sed -n 's/.*(over 3 s: \([0-9]*\))$/\1/p')"
  [ -n "$over" ] || fail "run $n: no loose-ball stand count"
  [ "$over" -eq 0 ] || fail "run $n: $over loose-ball stands over 3 s (${stand#kickvale: })"
done

# Each report gives the level the mixer put out since the report before.
# The loudest one after the kick-off stands for the match (the crowd's bed
# and the referee's whistles); the last one, taken between events, must be
# heard too, so a crowd that falls silent once its first murmur ends fails.
heard() { awk -v p="${1:-0}" -v r="${2:-0}" 'BEGIN { exit !(p >= 0.05 && r >= 0.005) }'; }
for n in 1 2; do
  levels="$(grep '^kickvale: sound peak' "$work/out$n" | tail -n +2)"
  level="$(echo "$levels" | sort -t' ' -k6 -g | tail -1)"
  last="$(echo "$levels" | tail -1)"
  echo "run $n: ${level#kickvale: } (last ${last#kickvale: })"
  read -r peak rms < <(echo "$level" | sed -n 's/^kickvale: sound peak \([0-9.]*\) rms \([0-9.]*\) .*/\1 \2/p')
  heard "${peak:-0}" "${rms:-0}" || fail "run $n: the match was not heard (${level:-no sound level})"
  read -r peak rms < <(echo "$last" | sed -n 's/^kickvale: sound peak \([0-9.]*\) rms \([0-9.]*\) .*/\1 \2/p')
  heard "${peak:-0}" "${rms:-0}" || fail "run $n: the match fell silent by its last report (${last:-no sound level})"
done

frame="$work/kickoff1.ppm"
[ -s "$frame" ] || fail "no kick-off frame captured"
read -r home away < <(sed -n 's/^kickvale: shirt colours \([0-9a-f]*\) \([0-9a-f]*\)$/\1 \2/p' "$work/out1")
[ -n "${home:-}" ] || fail "no shirt colours"
checks=()
[ "${KV_E2E_PITCH:-0}" = 1 ] && checks+=(--pitch)
[ "${KV_E2E_KITS:-1}" = 0 ] && checks+=(--no-kits)
python3 "$here/check_frame.py" "$frame" "$home" "$away" "${checks[@]}" ||
  fail "kick-off frame: shirt or pitch pixels missing"
# The referee has taken the field: he is on screen at the kick-off, drawn
# whole where the match poses his head.
read -r rx ry < <(sed -n 's/^kickvale: referee on screen head \(-*[0-9]*\) \(-*[0-9]*\)$/\1 \2/p' "$work/out1")
[ -n "${rx:-}" ] || fail "kick-off frame: the referee is not on screen"
python3 "$here/check_frame.py" "$frame" "$home" "$away" --no-kits --figure "$rx" "$ry" ||
  fail "kick-off frame: the referee is not drawn whole at $rx $ry"
[ -s "$work/kickoff3.ppm" ] || fail "no kick-off frame captured in run 3"
python3 "$here/check_frame.py" "$work/kickoff3.ppm" "$home" "$away" --no-kits --stadium ||
  fail "kick-off frame from the stadium camera: stand or board pixels missing"
echo "kickvale match: passed"
exit 0
