#!/usr/bin/env bash
# Tagmaro set-up: installs what this Debian machine lacks, builds, and then
#   run   starts Tagdesk under Wine (the default)
#   test  builds the x86_64 and i686 targets and runs every test
#   build builds both targets only
set -euo pipefail
mode=${1:-run}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

packages=(cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
          wine wine64 xvfb xauth googletest zxing-cpp-tools zbar-tools imagemagick
          ghostscript nodejs npm)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  # Debian's nodejs may be shadowed by a newer one already on the machine.
  if command -v node >/dev/null && command -v npm >/dev/null; then
    local keep=()
    for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || keep+=("$p"); done
    missing=("${keep[@]}")
  fi
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

install_oracles() {
  # Outside checkers from the npm registry, kept inside the build tree.
  local dir=$root/build/oracles
  if [ ! -f "$dir/.installed" ] || [ "$root/tools/oracles/package.json" -nt "$dir/.installed" ]; then
    mkdir -p "$dir"
    cp "$root/tools/oracles/package.json" "$root/tools/oracles/package-lock.json" "$dir/"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    touch "$dir/.installed"
  fi
}

build() {  # arch tests(ON|OFF)
  local dir=$root/build/$1
  # Configure every time: modules join the build when their folder appears.
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$1.cmake" -DTAGMARO_TESTS="$2" >/dev/null
  cmake --build "$dir" -j "$jobs" -- -k 0 >"$dir/build.log" 2>&1 || { tail -n 60 "$dir/build.log"; echo "build of $1 failed"; exit 1; }
}

xvfb_pid=""
cleanup() {
  WINEPREFIX=$root/build/x86_64/wineprefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" >/dev/null 2>&1 || true
}

start_display() {
  [ -n "${DISPLAY:-}" ] && [ "$mode" != test ] && return 0
  local n=$(( 90 + RANDOM % 400 ))
  while [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
}

start_wine() {
  export WINEPREFIX=$root/build/x86_64/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w
  fi
  /usr/lib/wine/wineserver -p >/dev/null 2>&1 || true
  # One idle Wine program keeps the prefix's services and desktop up while
  # the tests start side by side; wineserver -k ends it.
  /usr/lib/wine/wine64 ping -n 100000 127.0.0.1 </dev/null >/dev/null 2>&1 &
}

install_packages
case "$mode" in
  run)
    build x86_64 ON
    trap cleanup EXIT
    start_display
    start_wine
    "$root/build/x86_64/wine-run" "$root/build/x86_64/bin/Tagdesk.exe"
    ;;
  build)
    build x86_64 ON
    build i686 OFF
    ;;
  test)
    install_oracles
    build x86_64 ON
    build i686 OFF
    trap cleanup EXIT
    start_display
    start_wine
    export TAGMARO_ORACLES=$root/build/oracles/node_modules
    ctest --test-dir "$root/build/x86_64" --output-on-failure -j "$jobs" --timeout 900
    ;;
  *) echo "usage: $0 [run|test|build]"; exit 2 ;;
esac
