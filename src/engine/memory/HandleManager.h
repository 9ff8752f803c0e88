#pragma once

#include "engine/debug/RepeatReport.h"
#include "engine/debug/TraceLog.h"
#include "modules/meta/Handle.h"

#include <cstdint>
#include <string>

namespace Framework
{
  // The fixed table of 16384 entries that maps Handles to the current address
  // of pool elements. Free entries form a list: a fresh table hands out
  // indices 0, 1, 2, ... and reuses released ones last-released-first, each
  // reuse one generation higher, so every copy of a released handle resolves
  // to null from then on. Whoever moves an element re-points its entry with
  // Update (see ObjectPool.h for the protocol).
  //
  // Handles may come from scripts and files and hold any 32-bit value, so
  // every operation ignores an index outside the table, and Remove ignores a
  // handle that is not live. The table is held by value inside its owner.
  // Header-only so that the physics library can use it without the engine.
  class HandleManager
  {
  public:
    static constexpr int MaxEntries = 16384;

    enum EntryFlags : std::uint32_t
    {
      EndOfList = 1u,
      InUse = 2u,
    };

    struct Entry
    {
      std::uint16_t m_nextFreeIndex = 0;
      std::uint16_t m_generation = 0;
      std::uint32_t m_flags = 0;
      void *m_object = nullptr;
    };

    HandleManager() { Reset(); }
    ~HandleManager() { SummarizeRefusals(); }

    HandleManager(const HandleManager &) = delete;
    HandleManager &operator=(const HandleManager &) = delete;

    // Builds the free list 0 -> 1 -> ... -> 16383 with every generation 0.
    void Reset()
    {
      SummarizeRefusals();
      for (int i = 0; i < MaxEntries - 1; ++i)
      {
        m_entries[i].m_nextFreeIndex = static_cast<std::uint16_t>(i + 1);
        m_entries[i].m_generation = 0;
        m_entries[i].m_flags = 0;
        m_entries[i].m_object = nullptr;
      }
      Entry &last = m_entries[MaxEntries - 1];
      last.m_nextFreeIndex = 0;
      last.m_generation = 0;
      last.m_flags = EndOfList;
      last.m_object = nullptr;
      m_freeCount = MaxEntries;
      m_firstFreeIndex = 0;
    }

    // Returns Handle::null (and logs) when every entry is in use.
    Handle Insert(void *object)
    {
      if (m_freeCount <= 0)
      {
        // A full table is asked again for every object and component a
        // file or a script goes on making.
        if (m_refusals.Take())
          Trace(TRACE_ERROR, "HandleManager: all %d handles are in use; no handle for %p", MaxEntries, object);
        return Handle::null;
      }
      int index = m_firstFreeIndex;
      Entry &entry = m_entries[index];
      m_firstFreeIndex = entry.m_nextFreeIndex;
      entry.m_flags |= InUse;
      entry.m_object = object;
      --m_freeCount;
      return Handle(static_cast<std::uint16_t>(index), entry.m_generation);
    }

    // Releases a live handle; a stale, repeated or out-of-range one changes
    // nothing (releasing twice would put the entry on the free list twice).
    void Remove(Handle handle)
    {
      Entry *entry = Live(handle);
      if (!entry)
        return;
      ++entry->m_generation;
      entry->m_flags &= ~static_cast<std::uint32_t>(InUse);
      entry->m_nextFreeIndex = static_cast<std::uint16_t>(m_firstFreeIndex);
      ++m_freeCount;
      m_firstFreeIndex = handle.Index();
    }

    void *Get(Handle handle) const
    {
      const Entry *entry = Live(handle);
      return entry ? entry->m_object : nullptr;
    }

    template <typename T>
    T *GetAs(Handle handle) const
    {
      if (handle == Handle::null)
        return nullptr;
      return static_cast<T *>(Get(handle));
    }

    // Re-points an entry in use at the element's new address. The generation
    // is not compared: the element passes its own handle.
    void Update(void *object, Handle handle)
    {
      if (handle.Index() >= MaxEntries)
        return;
      Entry &entry = m_entries[handle.Index()];
      if (entry.m_flags & InUse)
        entry.m_object = object;
    }

    // Calls fn(object pointer) for every entry in use, in index order.
    template <typename Fn>
    void ForEach(Fn &&fn) const
    {
      for (int i = 0; i < MaxEntries; ++i)
        if (m_entries[i].m_flags & InUse)
          fn(m_entries[i].m_object);
    }

    int FreeCount() const { return m_freeCount; }
    int FirstFreeIndex() const { return m_firstFreeIndex; }
    const Entry &GetEntry(int index) const { return m_entries[index]; }

  private:
    void SummarizeRefusals()
    {
      m_refusals.Summarize(TRACE_ERROR, "HandleManager: requests that found all " + std::to_string(MaxEntries) +
                                          " handles in use");
    }

    Entry *Live(Handle handle)
    {
      return const_cast<Entry *>(static_cast<const HandleManager *>(this)->Live(handle));
    }

    const Entry *Live(Handle handle) const
    {
      if (handle.Index() >= MaxEntries)
        return nullptr;
      const Entry &entry = m_entries[handle.Index()];
      if (!(entry.m_flags & InUse) || entry.m_generation != handle.Generation())
        return nullptr;
      return &entry;
    }

    RepeatReport m_refusals{3};
    int m_freeCount = MaxEntries;
    int m_firstFreeIndex = 0;
    Entry m_entries[MaxEntries];
  };
}
