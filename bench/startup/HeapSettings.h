#pragma once

namespace BenchStartup
{
  // Whether this benchmark program set the allocator up as the game does
  // (KeepFreedMemoryAtStart.cpp), to print beside its figures.
  bool HeapSettingsKept();
}
