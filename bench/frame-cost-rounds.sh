#!/usr/bin/env bash
# Rounds of the frame benchmarks the README's "Frame cost" quotes, run from the
# source root with the build ./test.sh makes (build/normal), or another build
# folder configured with -DQUORVIK_BENCH=ON (a Release one): in each round
# bench_fullmatch, then bench_graphics's sprite frames with our heap settings
# and without them (QUORVIK_BENCH_WITHOUT_HEAP_SETTINGS=1), those two in turn
# from one round to the next. The peer's two runs for a figure start as its
# users run it in odd rounds and with our settings in even ones
# (QUORVIK_BENCH_PEER_FIRST), and turn again at each repetition.
# The build type and `uptime` before and after each run go to rounds.txt.
# usage: bench/frame-cost-rounds.sh [rounds] [output folder] [build folder]
set -u
rounds=${1:-2}
out=${2:-/tmp/frame-cost-$(date +%Y%m%d-%H%M%S)}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${3:-build/normal}
cd "$root" || exit 1
# A plain build leaves the benchmarks out: build the two the rounds run (and
# the content they draw).
cmake --build "$build" --target bench_fullmatch bench_graphics || exit 1
mkdir -p "$out"
echo "$build: $(grep '^CMAKE_BUILD_TYPE:' "$build/CMakeCache.txt")" | tee -a "$out/rounds.txt"
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
display=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp")

run() {
  local name=$1
  shift
  echo "$name: before it: $(uptime)" | tee -a "$out/rounds.txt"
  "$@" >"$out/$name.txt" 2>&1
  echo "$name: exit $?, after it: $(uptime)" | tee -a "$out/rounds.txt"
}

for ((round = 1; round <= rounds; ++round)); do
  if ((round % 2 == 1)); then first=users; else first=ours; fi
  run "$round-fullmatch" env QUORVIK_BENCH_PEER_FIRST=$first "${display[@]}" "$build"/bench/bench_fullmatch
  with=(env QUORVIK_BENCH_PEER_FIRST=$first "${display[@]}" "$build"/bench/bench_graphics
    --benchmark_filter=SpriteComponents)
  without=(env QUORVIK_BENCH_PEER_FIRST=$first QUORVIK_BENCH_WITHOUT_HEAP_SETTINGS=1 "${display[@]}"
    "$build"/bench/bench_graphics --benchmark_filter=SpriteComponents)
  if ((round % 2 == 1)); then
    run "$round-graphics-with" "${with[@]}"
    run "$round-graphics-without" "${without[@]}"
  else
    run "$round-graphics-without" "${without[@]}"
    run "$round-graphics-with" "${with[@]}"
  fi
done
echo "figures in $out"
