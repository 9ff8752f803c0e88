/*
 * Exercises the table that hands out handles for object pointers and resolves them again. A handle
 * packs an entry's index with a generation, and the generation rises when a released entry is
 * reused, so an old handle stops resolving. The tests follow entries through insert, remove and
 * reuse, then cover stale and out-of-range handles, a full table and what it logs. Each fixture
 * test starts with a fresh table, so the expected indices and generations are exact.
 */
#include "engine/memory/HandleManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Framework
{
  namespace
  {
    // The table is 256 KiB: keep it off the test's stack.
    struct HandleManagerTest : ::testing::Test
    {
      std::unique_ptr<HandleManager> table = std::make_unique<HandleManager>();
      // Three objects with distinct addresses; the table tests compare the addresses, not the
      // numbers.
      int a = 1, b = 2, c = 3;
    };
  }

  TEST(HandleTest, LayoutAndOrdering)
  {
    EXPECT_EQ(Handle(), Handle::null);
    EXPECT_EQ(Handle::null.Value(), 0xFFFFFFFFu);
    // The index fills the low 16 bits and the generation the high 16: 2 * 65536 + 5 = 131077.
    EXPECT_EQ(Handle(5, 2).Value(), 131077u);
    EXPECT_EQ(Handle(5, 2).Index(), 5);
    EXPECT_EQ(Handle(5, 2).Generation(), 2);
    EXPECT_EQ(Handle(131077u), Handle(5, 2));

    // Generation first, index second.
    EXPECT_LT(Handle(65535, 0), Handle(0, 1));
    EXPECT_LT(Handle(0, 1), Handle(1, 1));
    EXPECT_FALSE(Handle(0, 1) < Handle(65535, 0));
    // A 32-bit signed integer from a script: -1 is null.
    EXPECT_EQ(Handle(static_cast<std::uint32_t>(-1)), Handle::null);
    EXPECT_EQ(static_cast<std::int32_t>(Handle::null.Value()), -1);
  }

  TEST_F(HandleManagerTest, IssuesIndicesInOrderAndReusesLastReleasedFirst)
  {
    Handle h0 = table->Insert(&a);
    Handle h1 = table->Insert(&b);
    Handle h2 = table->Insert(&c);
    EXPECT_EQ(h0.Value(), 0u);
    EXPECT_EQ(h1.Value(), 1u);
    EXPECT_EQ(h2.Value(), 2u);
    EXPECT_EQ(table->Get(h1), &b);
    EXPECT_EQ(table->GetAs<int>(h2), &c);

    // Released entries come back last in, first out: 0 then 2 are released, so 2 is issued before
    // 0, each with generation 1. Once both are used up, the next insert takes the untouched entry
    // 3 at generation 0.
    table->Remove(h0);
    table->Remove(h2);
    EXPECT_EQ(table->Get(h0), nullptr);
    EXPECT_EQ(table->Get(h2), nullptr);
    EXPECT_EQ(table->FreeCount(), HandleManager::MaxEntries - 1);

    Handle again2 = table->Insert(&c);
    Handle again0 = table->Insert(&a);
    EXPECT_EQ(again2, Handle(2, 1));
    EXPECT_EQ(again0, Handle(0, 1));
    EXPECT_EQ(table->Get(h2), nullptr) << "the old generation must stay dead after reuse";
    EXPECT_EQ(table->Get(again2), &c);
    EXPECT_EQ(table->Insert(&a), Handle(3, 0));
  }

  TEST_F(HandleManagerTest, GenerationWrapsAfter65536Reuses)
  {
    Handle h = table->Insert(&a);
    // The generation has 16 bits, so 65536 reuses of one entry bring it back to 0 and the last
    // handle equals the first one issued.
    for (int i = 0; i < 65536; ++i)
    {
      table->Remove(h);
      h = table->Insert(&a);
      ASSERT_EQ(h.Index(), 0);
    }
    EXPECT_EQ(h.Generation(), 0);
    EXPECT_EQ(h.Value(), 0u);
    EXPECT_EQ(table->Get(h), &a);
  }

  TEST_F(HandleManagerTest, StaleRepeatedAndOutOfRangeHandlesChangeNothing)
  {
    Handle h0 = table->Insert(&a);
    Handle h1 = table->Insert(&b);
    table->Remove(h0);
    table->Remove(h0); // repeated: must not put entry 0 on the free list twice
    table->Remove(Handle(1, 7)); // wrong generation for a live entry
    table->Remove(Handle(20000, 0));
    table->Remove(Handle::null);
    EXPECT_EQ(table->FreeCount(), HandleManager::MaxEntries - 1);
    EXPECT_EQ(table->Get(h1), &b);

    // Had the repeated release listed entry 0 twice, both of these inserts would get index 0 and
    // share one entry.
    Handle first = table->Insert(&a);
    Handle second = table->Insert(&c);
    EXPECT_EQ(first, Handle(0, 1));
    EXPECT_NE(second.Index(), first.Index());

    // 16384 is the first index past the table's end. Handle(0xFFFF, 0) has null's index but not
    // its generation, so it is tested as a range case of its own.
    const Handle outside[] = {Handle(16384, 0), Handle(40000, 3), Handle(0xFFFF, 0), Handle::null};
    for (Handle h : outside)
    {
      EXPECT_EQ(table->Get(h), nullptr) << h.Value();
      EXPECT_EQ(table->GetAs<int>(h), nullptr) << h.Value();
      table->Update(&c, h);
    }
    EXPECT_EQ(table->Get(h1), &b);
  }

  TEST_F(HandleManagerTest, UpdateRepointsOnlyEntriesInUse)
  {
    Handle h = table->Insert(&a);
    table->Update(&b, Handle(h.Index(), 9)); // generation is not compared
    EXPECT_EQ(table->Get(h), &b);
    table->Remove(h);
    // The entry is free by now, so this update must be ignored; the next insert has to resolve to
    // its own object.
    table->Update(&c, h);
    Handle reused = table->Insert(&a);
    EXPECT_EQ(table->Get(reused), &a);
  }

  TEST_F(HandleManagerTest, FullTableRefusesAndForEachVisitsEveryEntry)
  {
    std::vector<Handle> handles;
    // The stored pointers are just the numbers 1 to 16384 and are never dereferenced. Starting at
    // 1 avoids a null pointer, and the number tells ForEach's visiting order.
    for (int i = 0; i < HandleManager::MaxEntries; ++i)
      handles.push_back(table->Insert(reinterpret_cast<void *>(static_cast<std::uintptr_t>(i + 1))));
    EXPECT_EQ(table->FreeCount(), 0);
    EXPECT_EQ(handles.back(), Handle(16383, 0));

    EXPECT_EQ(table->Insert(&a), Handle::null);
    EXPECT_EQ(table->FreeCount(), 0);

    int visited = 0;
    std::uintptr_t expected = 1;
    bool ordered = true;
    table->ForEach([&](void *object) {
      // After the first mismatch the short circuit stops advancing expected, while visited goes on
      // counting, so order and completeness are checked separately.
      ordered = ordered && reinterpret_cast<std::uintptr_t>(object) == expected++;
      ++visited;
    });
    EXPECT_EQ(visited, HandleManager::MaxEntries);
    EXPECT_TRUE(ordered);

    // One release makes a full table usable again: entry 100 returns with generation 1.
    table->Remove(handles[100]);
    EXPECT_EQ(table->Insert(&a), Handle(100, 1));
  }
}

namespace Framework
{
  namespace
  {
    int Count(const std::string &text, const std::string &needle)
    {
      int count = 0;
      // The search resumes one character after each match, so overlapping matches would count too.
      for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
      return count;
    }
  }

  // A full table is asked again for everything a file or a script goes on
  // making: the first few refusals are logged in full, the rest counted in
  // one line when the table is reset or goes.
  TEST_F(HandleManagerTest, RefusalsOfAFullTableAreCountedNotEachLogged)
  {
    for (int i = 0; i < HandleManager::MaxEntries; ++i)
      table->Insert(&a);
    testing::internal::CaptureStdout();
    // Of 1000 refusals the first three are logged in full, which leaves the 997 that Reset must
    // report in its single line.
    for (int i = 0; i < 1000; ++i)
      EXPECT_EQ(table->Insert(&b), Handle::null);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Count(log, "HandleManager: all 16384 handles are in use"), 3) << log.substr(0, 1000);
    EXPECT_EQ(Count(log, "\n"), 3);

    testing::internal::CaptureStdout();
    table->Reset();
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("HandleManager: requests that found all 16384 handles in use: 997 more of these were not logged"),
              std::string::npos)
      << log;
    EXPECT_EQ(Count(log, "\n"), 1);

    // A table that refused nothing says nothing when it goes.
    testing::internal::CaptureStdout();
    // This is the smart pointer's reset, which destroys the table, not the table's own Reset. The
    // 997 were reported there, so nothing is left to log.
    table.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
}
