#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts_common.sh
kv_install_packages
# House checks first: they take a second and need no build.
python3 scripts/check_include_layers.py
python3 scripts/check_literals.py
kv_build build
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
