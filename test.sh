#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless.
#   ./test.sh              the tests
#   ./test.sh --sanitize   the tests built with AddressSanitizer and
#                          UndefinedBehaviorSanitizer (build-asan/)
#   ./test.sh --fuzz       every fuzz target for a short run from its seeds
#                          (build-fuzz/; KV_FUZZ_SECONDS per target, 15)
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts_common.sh
mode="${1:-}"
case "$mode" in
  "") ;;
  --sanitize | --fuzz) ;;
  *) echo "usage: $0 [--sanitize | --fuzz]" >&2; exit 2 ;;
esac
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# The software GL driver starts a drawing thread per core in every process;
# with many test processes at once that swamps the machine. Two each are
# plenty for the small windows the tests draw.
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"

if [ "$mode" = --fuzz ]; then
  kv_install_packages clang
  kv_fuzz build-fuzz build "${KV_FUZZ_SECONDS:-15}"
  exit
fi

kv_install_packages
# House checks first: they take a second and need no build.
python3 scripts/check_include_layers.py
python3 scripts/check_literals.py
python3 scripts/check_field_maps.py
if [ "$mode" = --sanitize ]; then
  kv_build build-asan -DKV_SANITIZE=ON -DKV_BENCH=OFF -DKV_TESTS=ON
  # The GL driver's own leaks are suppressed by name; everything else fails.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan_suppressions.txt:print_suppressions=0"
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" --timeout 1200
  exit
fi
# ./run.sh may have configured the folder without the tests and benchmarks.
kv_build build -DKV_TESTS=ON -DKV_BENCH=ON
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
