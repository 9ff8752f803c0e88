#!/usr/bin/env bash
# Installs what is missing, builds the game in Release and starts it from the
# folder that holds `content`. Options are passed on: -editor, -console, -novsync.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUORVIK_TESTS=OFF -DQUORVIK_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target quorvik
cd "$root"
exec "$root/build/release/quorvik" "$@"
