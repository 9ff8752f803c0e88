#!/usr/bin/env bash
# Rounds of the benchmarks the README's "Frame cost" quotes, run from the
# source root with the build ./test.sh makes (build/normal), or another build
# folder configured with -DQUORVIK_BENCH=ON (a Release one): in each round
# bench_fullmatch, bench_graphics's sprite frames and bench_lua, one process
# each. Each of them times ours and its peer in turn, block after block, and
# prints the median of the blocks' ratios with its spread; the peer's two
# heaps take the first turn as its users run it in odd rounds and with our
# settings in even ones (QUORVIK_BENCH_PEER_FIRST), and turn again at each
# block. LP_NUM_THREADS, when set, is the rasteriser thread count of ours and
# the peer alike (the benchmarks' own count otherwise).
# Each process's whole output goes to the output folder, the build type, the
# commit and `uptime` before and after each process to rounds.txt, and the medians of
# every process to medians.txt.
# QUORVIK_ROUNDS names the benchmarks to run (default: "fullmatch graphics
# lua").
# usage: bench/frame-cost-rounds.sh [rounds] [output folder] [build folder]
set -u
rounds=${1:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${3:-build/normal}
cd "$root" || exit 1
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
out=${2:-bench/results/$(date +%Y-%m-%d-%H%M)-${type:-unknown}}
# A plain build leaves the benchmarks out: build the three the rounds run
# (and the content they draw).
cmake --build "$build" --target bench_fullmatch bench_graphics bench_lua || exit 1
mkdir -p "$out"
threads=${LP_NUM_THREADS:-unset, the benchmarks give their own}
changes=$(git status --porcelain --untracked-files=no | grep -q . && echo ", with changes not committed")
echo "$build: CMAKE_BUILD_TYPE=$type, LP_NUM_THREADS=$threads, $(nproc) cores, commit $(git log -1 --format=%h)$changes" |
  tee -a "$out/rounds.txt"
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
display=(xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp")

run() {
  local name=$1
  shift
  echo "$name: before it: $(uptime)" | tee -a "$out/rounds.txt"
  "$@" >"$out/$name.txt" 2>&1
  echo "$name: exit $?, after it: $(uptime)" | tee -a "$out/rounds.txt"
  {
    echo "== $name"
    grep -E 'ratio median|^lua in turn|^rasteriser threads|^arena frame|^[0-9]+ sprites: |^load: ' "$out/$name.txt"
  } >>"$out/medians.txt"
}

benches=${QUORVIK_ROUNDS:-fullmatch graphics lua}
for ((round = 1; round <= rounds; ++round)); do
  if ((round % 2 == 1)); then first=users; else first=ours; fi
  for bench in $benches; do
    case $bench in
      fullmatch) run "$round-fullmatch" env QUORVIK_BENCH_PEER_FIRST=$first "${display[@]}" \
        "$build"/bench/bench_fullmatch ;;
      graphics) run "$round-graphics" env QUORVIK_BENCH_PEER_FIRST=$first "${display[@]}" \
        "$build"/bench/bench_graphics --benchmark_filter=SpriteComponents ;;
      lua) run "$round-lua" "$build"/bench/bench_lua ;;
      *) echo "no benchmark $bench in the rounds" | tee -a "$out/rounds.txt" ;;
    esac
  done
done
echo "figures in $out"
