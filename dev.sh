#!/usr/bin/env bash
# Sets up a Debian 12 machine for the lesson, builds it, and starts it or
# runs the tests.
#   ./dev.sh lesson [OPTIONS]   install what is missing, build, start the lesson
#   ./dev.sh test               install what is missing, build, run every test
#                               (also under AddressSanitizer and UBSan)
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libfreetype-dev libpng-dev libgif-dev xfonts-shinonome
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xfonts-base x11-utils x11-apps xdotool imagemagick jwm xclip
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

build() {  # build DIR [CMAKE OPTIONS...]
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "${1:-}" in
  lesson)
    shift
    install_missing
    build build
    exec ./build/morvalix "$@"
    ;;
  test)
    install_missing
    build build
    ctest --test-dir build --output-on-failure -j "$jobs" -LE long
    # The same suite under the sanitizers; the window test needs no second run.
    build build-sanitize -DMORVALIX_SANITIZE=ON -DMORVALIX_WINDOW=OFF
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE 'long|window'
    ;;
  *)
    echo "usage: ./dev.sh lesson [--scale N] [--fullscreen] | ./dev.sh test" >&2
    exit 2
    ;;
esac
