#include "engine/memory/KeepFreedMemory.h"

#include "engine/debug/TraceLog.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Framework
{
  namespace
  {
    bool s_kept = false;
    bool s_engineMade = false;
    bool s_keptLate = false;
  }

  void NoteEngineMade() { s_engineMade = true; }

  bool KeepFreedMemory()
  {
#if defined(__GLIBC__)
    if (!kHeapSettingsApply)
      return false;
    // Setting the trim threshold turns off glibc's own raising of both
    // thresholds as large blocks are freed, so the mapping threshold is set
    // too: left alone it would stay at its starting 128 KB and every large
    // block would be mapped and faulted in afresh.
    const bool mapped = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockLimit)) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeHeap)) == 1;
    s_kept = mapped && trimmed;
    s_keptLate = s_engineMade;
    return s_kept;
#else
    return false;
#endif
  }

  void LogFreedMemorySettings()
  {
    if (s_kept && s_keptLate)
      Trace(TRACE_WARNING, "Memory: the allocator was set up after the engine was made; what it took before keeps "
            "glibc's defaults");
    else if (s_kept)
      Trace(TRACE_DEBUG, "Memory: freed memory stays with the program from its start (blocks up to %zu MB from its "
            "heap, up to %zu MB of it kept free)", kHeapBlockLimit >> 20, kKeptFreeHeap >> 20);
    else if (kHeapSettingsApply)
      Trace(TRACE_WARNING, "Memory: the allocator was not set up; freed memory goes back to the system");
  }
}
