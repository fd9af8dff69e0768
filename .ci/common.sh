# common.sh: what the CI scripts share; sourced, never run.

# install_missing SCRIPT PACKAGE...: installs the Debian packages that are
# missing, as root; stops SCRIPT with a line that names them otherwise.
install_missing() {
  local script=$1 pkg
  shift
  local need=()
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
  done
  [ ${#need[@]} -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "$script: not root, so it cannot install: ${need[*]}" >&2
    exit 1
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
}

# host_e2e_build: the build folder whose e2e_tests runs the case table
# against cross-built programs: the main build's, or one made here.
host_e2e_build() {
  if [ -x build/e2e/e2e_tests ]; then
    echo build
    return
  fi
  cmake -S . -B build-linux -DVELMORA_TESTS=ON >/dev/null
  cmake --build build-linux -j2 --target e2e_tests >/dev/null
  echo build-linux
}
