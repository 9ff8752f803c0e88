#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer configurations
# and runs every test of both under a virtual 1920x1080 display with Mesa's
# software OpenGL and SDL's dummy audio driver. Any failure or sanitizer report
# makes it exit non-zero.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/tools/install-deps.sh"

jobs="$(nproc)"

build() {
  local dir="$1"; shift
  cmake -S "$root" -B "$root/build/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$root/build/$dir" -j "$jobs"
}

build normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
build sanitize -DCMAKE_BUILD_TYPE=Debug -DQUORVIK_SANITIZE=ON -DQUORVIK_BENCH=OFF

export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_tests() {
  local dir="$1"
  echo "== tests: $dir"
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    ctest --test-dir "$root/build/$dir" --output-on-failure -j "$jobs"
}

run_tests normal
run_tests sanitize
echo "All tests passed."
