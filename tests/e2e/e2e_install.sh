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
  for n in 1 2; do [ -f "$work/out$n" ] && { echo "--- run $n"; grep -v '^\[' "$work/out$n" | tail -20; }; done
  exit 1
}
