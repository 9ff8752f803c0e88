#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/memory/KeepFreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Framework;

// A frame's buffers, made and freed frame after frame: after the start-up
// call the memory of the first frame stays with the process and the next
// frames reuse it, instead of the heap giving it back to the system (or each
// block being mapped afresh) and every frame faulting it in again.
TEST(KeepFreedMemory, AFramesFreedMemoryStaysForTheNextFrame)
{
  if (!kHeapSettingsApply)
    GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's and keeps its own freed memory";
#if defined(__GLIBC__)
  ASSERT_TRUE(KeepFreedMemory());
  struct Case
  {
    const char *name;
    std::size_t blocks, bytes;
  };
  // Many blocks first: on glibc's own settings a large block freed first
  // would raise its thresholds for the blocks after it.
  const Case cases[] = {
    {"many blocks", 48, std::size_t{512} << 10},
    {"one large block", 1, std::size_t{24} << 20},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::size_t total = c.blocks * c.bytes;
    std::size_t firstPeak = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
      SCOPED_TRACE(frame);
      const std::size_t used = mallinfo2().uordblks;
      std::vector<void *> blocks;
      blocks.reserve(c.blocks);  // below the blocks, so it cannot pin the heap's top
      for (std::size_t i = 0; i < c.blocks; ++i)
      {
        void *block = std::malloc(c.bytes);
        ASSERT_NE(block, nullptr);
        std::memset(block, frame + 1, c.bytes);  // faulted in, as a frame's buffer is
        blocks.push_back(block);
      }
      const struct mallinfo2 during = mallinfo2();
      // From the heap: a block mapped apart is not counted in its use.
      EXPECT_GE(during.uordblks, used + total) << "the blocks were mapped one by one";
      if (frame == 0)
        firstPeak = during.arena;
      else
        EXPECT_LE(during.arena, firstPeak) << "a later frame took more memory from the system";
      for (void *block : blocks)
        std::free(block);
      EXPECT_GE(mallinfo2().arena, during.arena) << "the freed memory went back to the system";
    }
  }
#endif
}
