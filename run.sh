#!/usr/bin/env bash
# Haulfield's entry points.
#   ./run.sh play [game options]   install what is missing, build, start the game
#   ./run.sh test                  install what is missing, build twice (plain and sanitized), run every test
#   ./run.sh package               install what is missing, build the Debian package (build-package/*.deb)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config python3
  libsdl2-dev libepoxy-dev libbullet-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev
  libexpat1-dev libstb-dev zlib1g-dev nlohmann-json3-dev libtweeny-dev libfmt-dev libcli11-dev libglm-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth mesa-utils libgl1-mesa-dri sqlite3
  help2man dpkg-dev file desktop-file-utils)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:"
    echo "sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

configure() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}

build() {  # dir, extra build args (--target NAME)...
  local dir=$1; shift
  cmake --build "$dir" --parallel "$(nproc)" "$@"
}

configure_and_build() {  # dir, extra cmake args...
  configure "$@"
  build "$1"
}

cmd=${1:-play}
[ $# -gt 0 ] && shift
case "$cmd" in
  play)
    install_missing
    configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # Only the game: the tests and benchmarks wait for ./run.sh test.
    build build --target haulfield
    exec ./build/src/app/haulfield "$@"
    ;;
  test)
    install_missing
    configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHF_WERROR=ON
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DHF_WERROR=ON -DHF_SANITIZE=ON -DHF_BUILD_BENCH=OFF
    # A test may take minutes in the sanitized tree on two cores (the store's kill test starts fifty
    # games); --timeout only catches one that hangs.
    # The window tests want a display; a private Xvfb serves both runs. -noreset: without it the server
    # resets whenever its last client leaves, and a test connecting during the reset is refused.
    export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    status=0
    for dir in build build-asan; do
      echo "== tests in $dir"
      xvfb-run -a -s '-screen 0 1280x720x24 -noreset' \
        ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 1200 || status=1
    done
    exit $status
    ;;
  package)
    install_missing
    configure_and_build build-package -DCMAKE_BUILD_TYPE=Release -DHF_BUILD_TESTS=OFF -DHF_BUILD_BENCH=OFF
    rm -f build-package/haulfield_*.deb
    (cd build-package && cpack -G DEB >/dev/null)
    ls build-package/haulfield_*.deb
    ;;
  *)
    echo "usage: ./run.sh play [game options] | ./run.sh test | ./run.sh package" >&2
    exit 2
    ;;
esac
