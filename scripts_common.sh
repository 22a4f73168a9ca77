# Shared by run.sh and test.sh: installs the Debian packages the build needs
# and configures and builds the project.
KV_PACKAGES="cmake ninja-build g++ pkg-config libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev libfreetype-dev fonts-dejavu-core libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev ccache python3"

kv_install_packages() {
  local missing=()
  for p in $KV_PACKAGES; do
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

kv_build() {
  local dir="$1"; shift
  # Cache hits across worktrees and clones: paths are hashed relative to the
  # source tree, not by the folder the build runs in.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" --parallel "$(nproc)"
}
