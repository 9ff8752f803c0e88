#!/usr/bin/env bash
# The soak: the bot match of tools/soak.script looped in a Release build for a
# while (30 minutes unless SOAK_SECONDS says otherwise), the program's resident
# memory sampled every 10 s. It prints the samples, and fails when no match
# started, when the memory of the later half of the run rose by more than
# SOAK_SLOPE_LIMIT kB a minute (512 unless set; see soak-judge.sh), or when
# the program does not end cleanly on SIGTERM. Runs under its own virtual
# display when there is none.
#   SOAK_SECONDS=1800 SOAK_FASTFORWARD=60 tools/soak.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${SOAK_SECONDS:-1800}"
fastforward="${SOAK_FASTFORWARD:-60}"
slopeLimit="${SOAK_SLOPE_LIMIT:-512}"
interval=10
# shellcheck source=tools/soak-judge.sh
. "$root/tools/soak-judge.sh"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$0" "$@"
fi
export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe

build="$root/build/release"
launchers=()
if command -v ccache >/dev/null; then
  launchers=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIK_TESTS=OFF -DQUORVIK_BENCH=OFF \
  "${launchers[@]}" >/dev/null
cmake --build "$build" -j "${SOAK_JOBS:-3}" --target quorvik >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/quorvik-soak.XXXXXX")"
mkdir "$work/metrics" "$work/screenshots"
ln -s "$root/content" "$work/content"
log="$work/run.log"
memory="$work/memory.txt"
cd "$work"
"$build/quorvik" -console -novsync -fastforward "$fastforward" -inputscript "$root/tools/soak.script" \
  -screenshots "$work/screenshots" >"$log" 2>&1 &
pid=$!

rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true; }

echo "Soak: ${seconds} s, ${fastforward} steps per picture, memory every ${interval} s (log: $log)"
samples=()
first=""
start=$SECONDS
while [ $((SECONDS - start)) -lt "$seconds" ]; do
  sleep "$interval"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "Soak failed: the program ended by itself after $((SECONDS - start)) s"
    tail -n 40 "$log"
    exit 1
  fi
  now="$(rss)"
  samples+=("$now")
  echo "$((SECONDS - start)) $now" >>"$memory"
  matches="$(grep -c "level Asteroid entered" "$log" || true)"
  if [ -z "$first" ] && [ "$matches" -ge 1 ]; then
    first="$now"
  fi
  printf '%5d s  %8s kB  matches started: %s\n' "$((SECONDS - start))" "$now" "$matches"
done
last="${samples[${#samples[@]}-1]}"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?

matches="$(grep -c "level Asteroid entered" "$log" || true)"
overs="$(grep -c "gameOver_text appeared" "$log" || true)"
faults="$(grep -c -E "Argument type error!|Lua error|LuaError|^[A-Za-z0-9_./\\-]+\([0-9]+\) : " "$log" || true)"
echo "Matches started: $matches, games over: $overs, fault lines: $faults"
echo "Memory: first ${first:-none} kB (once the first match ran), last $last kB"
if [ -z "$first" ]; then
  echo "Soak failed: no match started"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "Soak failed: exit status $status on SIGTERM"
  exit 1
fi
if ! soak_judge "$slopeLimit" <"$memory"; then
  exit 1
fi
echo "Soak passed"
rm -rf "$work"
