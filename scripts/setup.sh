#!/usr/bin/env bash
# Tagmaro set-up: installs what this Debian machine lacks, builds, and then
#   run   starts Tagdesk under Wine (the default)
#   test  builds the x86_64 and i686 targets and runs every test
#   build builds both targets only
#   soak [N] builds x86_64 and runs every test N times (10), naming each
#         test that ever failed
# Both targets are built with their tests; only x86_64 runs them.
# TAGMARO_JOBS sets how many compile and test jobs run at once (all cores).
set -euo pipefail
mode=${1:-run}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${TAGMARO_JOBS:-$(nproc)}
oracles=$root/build/x86_64/oracles

packages=(cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
          wine wine64 xvfb xauth x11-utils googletest zxing-cpp-tools zbar-tools imagemagick
          ghostscript nodejs npm ccache unixodbc libsqliteodbc sqlite3)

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
  # Outside checkers from the npm registry, kept in the build folder the
  # tests run from; installed again only when the lock file changes.
  local lock=$root/tools/oracles/package-lock.json
  local want have=""
  want=$(sha256sum "$lock" | cut -d' ' -f1)
  [ -f "$oracles/.lock-sha256" ] && have=$(cat "$oracles/.lock-sha256")
  [ "$want" = "$have" ] && [ -d "$oracles/node_modules" ] && return 0
  echo "Installing the npm checkers into $oracles"
  mkdir -p "$oracles"
  rm -f "$oracles/.lock-sha256"
  cp "$root/tools/oracles/package.json" "$lock" "$oracles/"
  (cd "$oracles" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  echo "$want" >"$oracles/.lock-sha256"
}

build() {  # arch
  local dir=$root/build/$1
  mkdir -p "$dir"
  # The compiler cache keys on paths below the checkout, so another clone
  # of the same sources (CI's) finds what this one compiled.
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  # Configure every time: a new source file or module needs it.
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$1.cmake" -DTAGMARO_TESTS=ON \
    -DTAGMARO_ORACLE_DIR="$oracles" >"$dir/configure.log" 2>&1 ||
    { tail -n 40 "$dir/configure.log"; echo "configure of $1 failed"; exit 1; }
  cmake --build "$dir" -j "$jobs" -- -k 0 >"$dir/build.log" 2>&1 || { tail -n 60 "$dir/build.log"; echo "build of $1 failed"; exit 1; }
}

# A sample database of a few products beside the run folder's label data
# server (tgdata.ini there names it), made once.
sample_database() {
  local db=$root/build/x86_64/run/products.db
  [ -f "$db" ] && return 0
  sqlite3 "$db" "CREATE TABLE products(NAME TEXT, SKU TEXT, URL TEXT, PRICE TEXT);
    INSERT INTO products VALUES
      ('Hex bolt M4x20', 'SKU-10401', 'https://example.com/p/10401', '0.12'),
      ('Hex nut M4', 'SKU-10402', 'https://example.com/p/10402', '0.04'),
      ('Washer 4.3 mm', 'SKU-10403', 'https://example.com/p/10403', '0.02'),
      ('Wood screw 3.5x30', 'SKU-10404', 'https://example.com/p/10404', '0.07'),
      ('Wall plug 6 mm', 'SKU-10405', 'https://example.com/p/10405', '0.05');"
}

xvfb_pid=""
cleanup() {
  WINEPREFIX=$root/build/x86_64/wineprefix /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" >/dev/null 2>&1 || true
  # What test programs stopped by force left: their servers and screens.
  local p
  for p in "$root"/build/x86_64/isolated/*.pid; do
    [ -f "$p" ] || continue
    WINEPREFIX=${p%.pid} /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    kill "$(cat "$p")" >/dev/null 2>&1 || true
  done
}

# Runs every test once (each program in a Wine prefix and on an X display
# of its own: wine-run's TAGMARO_ISOLATE), then prints the wall time and
# the ten slowest programs. Its exit code is CTest's.
run_tests() {  # [ctest arguments]
  local log=$root/build/x86_64/ctest.log start rc
  start=$(date +%s)
  set +e
  ctest --test-dir "$root/build/x86_64" --output-on-failure -j "$jobs" --timeout 900 "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  set -e
  echo
  echo "Tests took $(( $(date +%s) - start )) s of wall time with $jobs jobs; the slowest programs:"
  grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: ' "$log" |
    sed -E 's/^.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/' | sort -rn | head -n 10 |
    awk '{ printf "  %8.1f s  %s\n", $1, $2 }'
  return "$rc"
}

# One Xvfb for all the tests, up and answering before the first starts.
start_display() {
  [ -n "${DISPLAY:-}" ] && [ "$mode" != test ] && return 0
  local n=$(( 90 + RANDOM % 400 ))
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  local log=$root/build/xvfb.log
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb did not start on display $DISPLAY; its output ($log):" >&2
  cat "$log" >&2
  exit 1
}

start_wine() {
  # The prefix, its server and the display, as the tests' set-up step does.
  "$root/build/x86_64/wine-run" --prepare
  export WINEPREFIX=$root/build/x86_64/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # One idle Wine program keeps the prefix's services and desktop up while
  # the tests start side by side; wineserver -k ends it.
  /usr/lib/wine/wine64 ping -n 100000 127.0.0.1 </dev/null >/dev/null 2>&1 &
}

install_packages
mkdir -p "$root/build"
case "$mode" in
  run)
    build x86_64
    sample_database
    trap cleanup EXIT
    start_display
    start_wine
    # The run folder holds the deliverables and the default set-up only;
    # the program directory beside it also holds the tests' drivers.
    "$root/build/x86_64/wine-run" "$root/build/x86_64/run/Tagdesk.exe"
    ;;
  build)
    install_oracles
    build x86_64
    sample_database
    build i686
    ;;
  test)
    started=$(date +%s)
    install_oracles
    build x86_64
    sample_database
    build i686
    trap cleanup EXIT
    rc=0
    run_tests || rc=$?
    echo "Set-up, both builds and the tests took $(( $(date +%s) - started )) s."
    exit "$rc"
    ;;
  soak)
    # The whole suite N times in a row (default 10); every test that ever
    # failed, with the runs it failed in.
    runs=${2:-10}
    install_oracles
    build x86_64
    trap cleanup EXIT
    failures=$root/build/x86_64/soak-failures.txt
    : >"$failures"
    for run in $(seq "$runs"); do
      echo "== run $run of $runs"
      run_tests >"$root/build/x86_64/soak-run-$run.log" 2>&1 || true
      grep -E 'tests passed|^Tests took' "$root/build/x86_64/soak-run-$run.log" || true
      grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*(Failed|Timeout|Exception|Not Run)' "$root/build/x86_64/soak-run-$run.log" |
        sed -E "s/^.*Test +#[0-9]+: ([^ ]+) .*$/\1 run$run/" >>"$failures" || true
    done
    if [ -s "$failures" ]; then
      echo "Tests that failed in $runs runs:"
      awk '{ runs[$1] = runs[$1] " " $2; n[$1]++ } END { for (t in n) printf "  %s (%d):%s\n", t, n[t], runs[t] }' "$failures"
      exit 1
    fi
    echo "No test failed in $runs runs."
    ;;
  *) echo "usage: $0 [run|test|build|soak [runs]]"; exit 2 ;;
esac
