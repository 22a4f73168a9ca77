# Sourced by the end-to-end scripts: a private work folder (removed on
# exit) holding the home, runtime folder and installation, headless
# drivers, and the generated data folder.
# Needs: $datagen (may be empty: no data is generated). Sets: $work.
# fail MESSAGE: prints it with the tails of the runs' outputs ($work/out1,
# $work/out2) and exits 1 (a script may define its own after this).
work="$(mktemp -d)"
[ -n "${KV_E2E_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
export XDG_DOCUMENTS_DIR="$work/home/Documents"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"

# Installs the game as the installer would: the data folder and the
# registry values. Returns non-zero when the data cannot be generated.
e2e_install() {
  install="$work/install"
  mkdir -p "$install/dat" "$XDG_CONFIG_HOME/QUORIX"
  if [ -n "$datagen" ] && [ -x "$datagen" ]; then
    "$datagen" "$install/dat" > "$work/gen" 2>&1 || { cat "$work/gen"; return 1; }
  fi
  printf 'installdir=%s/\nlang_e=1\n' "$install" > "$XDG_CONFIG_HOME/QUORIX/registry.ini"
}

fail() {
  echo "FAIL: $*"
  for n in 1 2 3; do [ -f "$work/out$n" ] && { echo "--- run $n"; grep -v '^\[' "$work/out$n" | tail -20; }; done
  exit 1
}

# Keys from the title to the kick-off, as a person at the keyboard plays
# them: Enter through the main menu's first list, the ordinary match and the
# side select (the keyboard plays the home side); on each side's team grid
# Enter opens the featured clubs' page and Enter again takes its first club
# (the away side plays it in its second kit); the kits and match settings as
# offered; the scenes before the match as e2e_keys_teams_to_kickoff plays
# them (its second argument: skip).
e2e_keys_to_kickoff() {
  echo "stage 30"
  e2e_keys_menu_to_kickoff "${1:-}"
}

# The same keys from the main menu on, for a second match after a quit.
e2e_keys_menu_to_kickoff() {
  echo "tap Return 12 until 41"
  e2e_keys_teams_to_kickoff "" "${1:-}"
}

# The keys from the team select (stage 41) to the kick-off: the two teams,
# the kits and the match settings as above. Optional: the path of a picture
# of the team select (the home side's featured clubs); "skip" as the second
# argument skips the scenes before the match as a person does, all at once
# with the keyboard's START button (Space; Enter skips a scene at a time,
# but not the walk-out's shots), once the team settings before the match
# are confirmed (Enter) and the scenes begin (stage 90). Without it Enter is
# tapped through the team settings and the scenes play out.
e2e_keys_teams_to_kickoff() {
  cat <<KEYS
frames 60
press Return
frames 60
$([ -n "${1:-}" ] && echo "capture $1")
press Return
frames 60
press Return
frames 60
press Return
stage 44
frames 10
press Return
stage 45
frames 10
press Return
stage 50
KEYS
  if [ "${2:-}" = skip ]; then
    printf 'tap Return 12 until 90\ntap Space 12 until 80\n'
  else
    echo "tap Return 12 until 80"
  fi
}

# Keys from the title to a kick-off with both sides left to the computer:
# the road above taken a key at a time, with the keyboard's marker moved
# from the home side to the centre of the side select (Right) before Enter.
# Optional paths: pictures of the main menu and of the team select (the home
# side's featured clubs) taken on the way.
e2e_keys_watch_to_kickoff() {
  cat <<KEYS
stage 30
tap Return 12 until 40
frames 400
$([ -n "${1:-}" ] && echo "capture $1")
press Return
frames 120
press Return
frames 300
press Right
frames 60
press Return
stage 41
KEYS
  e2e_keys_teams_to_kickoff "${2:-}"
}

# Keys that quit the game once the main menu's cursor stands on its quit
# entry: Enter, the question's cursor up to yes, Enter, and time to close.
e2e_keys_quit_answer() {
  cat <<KEYS
frames 30
press Return
frames 60
press Up
frames 30
press Return
frames 600
KEYS
}

# Keys that pause a match and quit it through the pause menu: Escape until
# the menu is open (a pause is refused while the screen fades or a replay
# runs), Up wraps the cursor round to its last entry (quit), Enter asks,
# Up to yes, Enter; the main menu (stage 40) follows.
e2e_keys_pause_quit() {
  cat <<KEYS
tap Escape 30 until 89
frames 60
press Up
frames 20
press Return
frames 60
press Up
frames 20
press Return
stage 40
KEYS
}

# Keys from the pause menu's first entry (the menu just open) that queue a
# substitution: Down twice to the members list, Enter; Down to the second
# row, Enter marks him, Right to the substitutes, Enter queues the first for
# him (made at the next stoppage); the cancel button (W) back to the menu.
e2e_keys_queue_substitution() {
  cat <<KEYS
press Down
frames 10
press Down
frames 20
press Return
frames 40
press Down
frames 10
press Return
frames 10
press Right
frames 10
press Return
frames 20
press W
frames 40
KEYS
}

# Keys through the screens after the final whistle, from the result menu
# (stage 81, its cursor on its first entry): the statistics pages (Down,
# Enter), turned seven times with the page button (E) and left with the
# cancel button (W); the ratings (Down, Enter) and the detail of the player
# on the second row (Down, Enter), left with W twice. The cursor ends on the
# ratings entry, back on the result menu.
e2e_keys_result_tour() {
  printf 'press Down\nframes 10\npress Return\nstage 82\nframes 20\n'
  for _ in 1 2 3 4 5 6 7; do printf 'press E\nframes 20\n'; done
  cat <<KEYS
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
KEYS
}

# Keys from the result menu with its cursor on "Quit Match": Enter leaves to
# the main menu (stage 40), Up takes its cursor round to quit, and the game
# is quit.
e2e_keys_result_to_quit() {
  printf 'press Return\nstage 40\nframes 120\npress Up\n'
  e2e_keys_quit_answer
}

# e2e_run N SECONDS [own-documents]: runs the game on the keys in
# $work/keysN with a runtime folder of its own (and a documents folder of
# its own when asked; otherwise the runs share the saved settings), the
# output in $work/outN and the exit code in $work/codeN.
e2e_run() {
  local docs="$XDG_DOCUMENTS_DIR"
  [ "${3:-}" = own-documents ] && docs="$work/docs$1"
  mkdir -p "$work/run$1" "$docs"
  XDG_RUNTIME_DIR="$work/run$1" XDG_DOCUMENTS_DIR="$docs" KV_INPUT_SCRIPT="$work/keys$1" \
    timeout "$2" "$game" > "$work/out$1" 2>&1
  echo $? > "$work/code$1"
}

# e2e_check_runs N...: each run ended by itself with exit code 0 and printed
# no fatal message.
e2e_check_runs() {
  local n code
  for n in "$@"; do
    code="$(cat "$work/code$n")"
    [ "$code" -eq 0 ] || fail "run $n: exit code $code (124: it did not finish)"
    if grep -qi "fatal" "$work/out$n"; then fail "run $n: fatal message"; fi
  done
}
