// Linked into every benchmark program: the allocator is set up as the game's
// own main() sets it, before any benchmark runs, so a frame is timed as the
// program runs it. QUORVIK_BENCH_WITHOUT_HEAP_SETTINGS=1 leaves the call out,
// to time the frames as they ran before the settings; GLIBC_TUNABLES cannot
// stand in for that, since the call overrides them. Only the benchmarks read
// it: the game always keeps freed memory.
#include <cstdlib>
#include <cstring>

#include "HeapSettings.h"
#include "engine/memory/KeepFreedMemory.h"

namespace
{
  bool SetUp()
  {
    const char *without = std::getenv("QUORVIK_BENCH_WITHOUT_HEAP_SETTINGS");
    if (without && std::strcmp(without, "1") == 0)
      return false;
    return Framework::KeepFreedMemory();
  }

  const bool s_kept = SetUp();
}

bool BenchStartup::HeapSettingsKept() { return s_kept; }
