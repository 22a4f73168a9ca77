#!/usr/bin/env bash
# Builds the game, generates its data, installs it as an installer would and
# starts it.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts_common.sh
kv_install_packages
# Only the game and its data generator: the tests and the benchmarks are
# ./test.sh's, and are left out of the configuration too.
kv_build build -DKV_BENCH=OFF -DKV_TESTS=OFF -- kickvale kvdatagen

INSTALL_DIR="${KV_INSTALL_DIR:-$PWD/build/install}"
mkdir -p "$INSTALL_DIR"
cp build/kickvale "$INSTALL_DIR/"
if [ -x build/tools/kvdatagen ]; then
  build/tools/kvdatagen "$INSTALL_DIR/dat"
fi

CONFIG_DIR="${XDG_CONFIG_HOME:-$HOME/.config}/QUORIX"
mkdir -p "$CONFIG_DIR"
cat > "$CONFIG_DIR/registry.ini" <<INI
installdir=$INSTALL_DIR/
lang_e=1
lang_f=1
lang_g=1
lang_i=1
lang_s=1
INI

exec "$INSTALL_DIR/kickvale"
