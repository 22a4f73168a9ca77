#!/usr/bin/env bash
# ./run.sh on a fresh clone builds only what it starts: the game and its data
# generator, not the tests or the benchmarks (./test.sh builds those). The
# script runs in a copy of the tree's top with cmake and dpkg-query stood in
# for by recorders; the recorded build must name exactly those two targets,
# and the game it installs and starts must run.
# Usage: run_script_targets.sh <source folder>
set -eu
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree" "$work/bin" "$work/config"
cp "$src/run.sh" "$src/scripts_common.sh" "$work/tree/"
log="$work/cmake.log"

cat > "$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
printf 'install ok installed'
FAKE
# cmake: records its arguments; a build leaves a game that says it ran and a
# generator that makes its folder.
cat > "$work/bin/cmake" <<FAKE
#!/bin/sh
echo "\$*" >> "$log"
if [ "\$1" = --build ]; then
  mkdir -p build/tools
  printf '#!/bin/sh\necho started > "%s/started"\n' "$work" > build/kickvale
  printf '#!/bin/sh\nmkdir -p "\$1"\n' > build/tools/kvdatagen
  chmod +x build/kickvale build/tools/kvdatagen
fi
FAKE
chmod +x "$work/bin/dpkg-query" "$work/bin/cmake"

(cd "$work/tree" && PATH="$work/bin:$PATH" XDG_CONFIG_HOME="$work/config" ./run.sh) || {
  echo "FAIL: run.sh failed"; exit 1; }
builds="$(grep -c -- '^--build' "$log" || true)"
if [ "$builds" != 1 ]; then echo "FAIL: $builds build calls:"; cat "$log"; exit 1; fi
build="$(grep -- '^--build' "$log")"
targets="$(echo "$build" | sed -n 's/.*--target //p')"
if [ "$targets" != "kickvale kvdatagen" ]; then
  echo "FAIL: run.sh builds '$build', not only the game and its data generator"; exit 1
fi
# The configuration leaves the tests and benchmarks out as well.
configure="$(grep -v -- '^--build' "$log" | head -1)"
for off in -DKV_TESTS=OFF -DKV_BENCH=OFF; do
  case " $configure " in
    *" $off "*) ;;
    *) echo "FAIL: run.sh configures '$configure', without $off"; exit 1 ;;
  esac
done
[ -f "$work/started" ] || { echo "FAIL: the installed game was not started"; exit 1; }
grep -q "^installdir=$work/tree/build/install/" "$work/config/QUORIX/registry.ini" || {
  echo "FAIL: no installation folder in the registry"; exit 1; }
echo "run.sh builds: $targets"
