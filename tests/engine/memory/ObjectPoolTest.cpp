/*
 * Tests a pool that keeps its elements packed in one block, alone and together with a handle
 * table. Growing replaces the block and freeing moves the last element into the hole, so raw
 * addresses do not last. Elements therefore store their own handles, through which the table is
 * pointed at their new places after a move. The first tests use plain ints to pin down capacity
 * and slots; the later ones use elements with strings and vectors, which a careless move would
 * break.
 */
#include "engine/memory/HandleManager.h"
#include "engine/memory/ObjectPool.h"
#include "engine/memory/PoolHandles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Framework
{
  namespace
  {
    // An element that owns heap storage and stores its own handle, like the
    // objects, components and bodies kept in pools.
    struct Named
    {
      std::string m_name;  // heap-held text
      std::string m_short; // in-place text: points into the element itself
      std::vector<int> m_values;
      Handle m_handle;
    };

    // Pairs a pool with a table and keeps them in step: after Create or Destroy, the handle of
    // each living element resolves to its current address.
    struct NamedPool
    {
      ObjectPool pool{sizeof(Named), 1000, RelocateOf<Named>()};
      std::unique_ptr<HandleManager> table = std::make_unique<HandleManager>();

      ~NamedPool()
      {
        // Freeing slot 0 pulls the last element into it, so slot 0 stays occupied until the pool
        // is empty. The elements must be destroyed here, while pool and table still exist.
        while (pool.Count())
          Destroy(pool.GetAs<Named>(0)->m_handle);
      }

      Handle Create(const std::string &name)
      {
        // Allocate returns bare storage, so the element is constructed in place. The call may also
        // replace the block, which leaves the table with old addresses until RepointMoved runs.
        Named *element = ::new (pool.Allocate()) Named;
        element->m_name = name;
        element->m_short = std::to_string(name.size());
        element->m_values.assign(3, static_cast<int>(name.size()));
        // Must be stored before RepointMoved, which finds each element's table entry through this
        // member.
        element->m_handle = table->Insert(element);
        RepointMoved(pool, *table, &Named::m_handle);
        EXPECT_FALSE(pool.Moved());
        return element->m_handle;
      }

      // The handle is taken by value, because callers may pass the m_handle of the very element
      // destroyed here.
      void Destroy(Handle handle)
      {
        Named *element = table->GetAs<Named>(handle);
        ASSERT_NE(element, nullptr);
        table->Remove(handle);
        element->~Named();
        // Runs after the destructor, since the last element may be moved into this slot; its table
        // entry is then updated through its m_handle.
        FreeAndRepoint(pool, *table, element, &Named::m_handle);
      }

      Named *Resolve(Handle handle) { return table->GetAs<Named>(handle); }
    };

    std::string NameOf(int i) { return "element number " + std::to_string(i) + " with a name too long for SSO"; }
  }

  TEST(ObjectPoolTest, DefaultPoolGrowsToTenAndFullPoolTo3010)
  {
    ObjectPool empty;
    EXPECT_EQ(empty.Capacity(), 0u);
    EXPECT_EQ(empty.ObjectSize(), 1u);
    empty.Allocate();
    EXPECT_EQ(empty.Capacity(), 10u);
    EXPECT_TRUE(empty.Moved());

    ObjectPool sized;
    sized.Initialize(sizeof(int), 0);
    sized.Allocate();
    EXPECT_EQ(sized.Capacity(), 10u);
    EXPECT_EQ(sized.ObjectSize(), sizeof(int));

    ObjectPool pool(sizeof(int), 1000);
    for (int i = 0; i < 1000; ++i)
      *static_cast<int *>(pool.Allocate()) = i * 7;
    EXPECT_FALSE(pool.Moved());
    int *slot = static_cast<int *>(pool.Allocate());
    // A full pool grows to three times its capacity plus ten: 1000 * 3 + 10 = 3010, and from 0 to
    // 10 as above.
    EXPECT_EQ(pool.Capacity(), 3010u);
    EXPECT_TRUE(pool.Moved());
    EXPECT_EQ(*slot, 0) << "a replaced block is zero-filled";
    for (int i = 0; i < 1000; ++i)
      ASSERT_EQ(*pool.GetAs<int>(i), i * 7);
  }

  TEST(ObjectPoolTest, FreeMovesTheLastElementIntoTheHole)
  {
    ObjectPool pool(sizeof(int), 4);
    int *slots[3];
    for (int i = 0; i < 3; ++i)
      *(slots[i] = static_cast<int *>(pool.Allocate())) = 10 + i;

    EXPECT_EQ(pool.Free(slots[0]), slots[0]);
    // The slots held 10, 11 and 12; the last value, 12, has filled the hole, and Free returned the
    // slot that now holds it.
    EXPECT_EQ(*slots[0], 12);
    EXPECT_EQ(pool.Count(), 2u);

    // The last one: the freed slot comes back, nothing else changes.
    EXPECT_EQ(pool.Free(slots[1]), slots[1]);
    EXPECT_EQ(*slots[0], 12);

    // With no element left, Free returns null instead of the slot.
    EXPECT_EQ(pool.Free(slots[0]), nullptr);
    EXPECT_EQ(pool.Count(), 0u);
  }

  TEST(ObjectPoolTest, StringElementsSurviveGrowthAndMiddleRemoval)
  {
    NamedPool named;
    std::vector<Handle> handles;
    for (int i = 0; i < 1500; ++i)
      handles.push_back(named.Create(NameOf(i)));
    EXPECT_EQ(named.pool.Capacity(), 3010u);

    // Remove every third element, starting in the middle of the block.
    std::vector<bool> removed(handles.size(), false);
    for (std::size_t i = 500; i < handles.size(); i += 3)
    {
      named.Destroy(handles[i]);
      removed[i] = true;
    }
    for (std::size_t i = 0; i < 400; i += 7)
    {
      named.Destroy(handles[i]);
      removed[i] = true;
    }

    for (std::size_t i = 0; i < handles.size(); ++i)
    {
      Named *element = named.Resolve(handles[i]);
      if (removed[i])
      {
        EXPECT_EQ(element, nullptr) << i;
        continue;
      }
      ASSERT_NE(element, nullptr) << i;
      EXPECT_EQ(element->m_name, NameOf(static_cast<int>(i)));
      EXPECT_EQ(element->m_handle, handles[i]);
      EXPECT_EQ(element->m_short, std::to_string(element->m_name.size()));
      EXPECT_EQ(element->m_values.size(), 3u);
    }

    // Growing again after removals keeps the survivors intact.
    for (int i = 0; i < 2500; ++i)
      named.Create(NameOf(10000 + i));
    // The loops removed 334 and 58 of 1500 elements, leaving 1108. Adding 2500 makes 3608, more
    // than 3010, so the pool grows once more, to 9040.
    EXPECT_EQ(named.pool.Capacity(), 3010u * 3 + 10);
    EXPECT_EQ(named.Resolve(handles[1])->m_name, NameOf(1));
  }

  TEST(ObjectPoolTest, FreeingTheLastElementLeavesItsReleasedHandleDead)
  {
    NamedPool named;
    Handle first = named.Create(NameOf(0));
    Handle last = named.Create(NameOf(1));
    // Nothing moves when the last element goes, yet Free still returns its slot. Repointing must
    // not take that for a moved element and bring the released handle back.
    named.Destroy(last);
    EXPECT_EQ(named.Resolve(last), nullptr);
    EXPECT_EQ(named.Resolve(first)->m_name, NameOf(0));
    EXPECT_EQ(named.pool.Count(), 1u);
  }
}
