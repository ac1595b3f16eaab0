#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test twice: a normal build and
# an AddressSanitizer + UndefinedBehaviorSanitizer build. Tests that open a
# window run under a virtual X server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
run_tests() {
  local dir="$1"
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

echo "== normal build"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_tests build

echo "== sanitizer build"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DSTUNTBIKE_SANITIZE=ON -DSTUNTBIKE_BENCH=OFF
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_tests build-asan
