// Linked into every benchmark program: the allocator is set up as the game's
// own main() sets it, before any benchmark runs, so a frame is timed as the
// program runs it.
#include "engine/memory/KeepFreedMemory.h"

namespace
{
  [[maybe_unused]] const bool s_kept = Framework::KeepFreedMemory();
}
