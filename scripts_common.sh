# Shared by run.sh and test.sh: installs the Debian packages the build needs
# and configures and builds the project.
KV_PACKAGES="cmake ninja-build g++ pkg-config libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev libfreetype-dev fonts-dejavu-core libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ccache python3"

# Extra package names may be given (clang for the fuzz targets).
kv_install_packages() {
  local missing=()
  for p in $KV_PACKAGES "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
  fi
}

# kv_build <folder> [cmake options...] [-- targets...]: configures the folder
# and builds the targets named after "--", or every target when none is.
kv_build() {
  local dir="$1"; shift
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  targets=("$@")
  # Cache hits across worktrees and clones: paths are hashed relative to the
  # source tree, not by the folder the build runs in.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
  cmake -S . -B "$dir" -G Ninja "${options[@]}"
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
  else
    cmake --build "$dir" --parallel "$(nproc)"
  fi
}

# Builds the libFuzzer targets with clang in folder $1, writes their seeds
# with the generator built in folder $2 and runs each target for $3 seconds
# from its seeds, printing its runs and coverage; fails when a target finds
# a fault.
kv_fuzz() {
  local dir="$1" datagen="$2/tools/kvdatagen" seconds="$3"
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
  cmake -S . -B "$2" -G Ninja
  cmake --build "$2" --parallel "$(nproc)" --target kvdatagen
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DKV_FUZZ=ON -DKV_BENCH=OFF
  local targets=()
  for src in fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
  cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
  rm -rf "$dir/seeds"
  "$datagen" --fuzz-seeds "$dir/seeds"
  local failed=0 passed=0
  for t in "${targets[@]}"; do
    if [ ! -d "$dir/seeds/$t" ]; then
      echo "$t: no seeds"; failed=$((failed + 1)); continue
    fi
    local corpus="$dir/corpus/$t" log="$dir/fuzz-logs/$t.log" len
    mkdir -p "$corpus" "$dir/fuzz-logs" "$dir/artifacts"
    len=$(cat "$dir/seeds/$t.max_len")
    local args=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$dir/artifacts/$t-")
    [ "$len" != 0 ] && args+=(-max_len="$len")
    if "$dir/fuzz/$t" "${args[@]}" "$corpus" "$dir/seeds/$t" > "$log" 2>&1; then
      passed=$((passed + 1))
      echo "$t: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" | tail -1 | sed 's/Done //'), \
$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)"
    else
      failed=$((failed + 1))
      echo "$t: FAILED (see $log)"
    fi
  done
  echo "fuzz: $passed passed, $failed failed"
  [ "$failed" = 0 ]
}
