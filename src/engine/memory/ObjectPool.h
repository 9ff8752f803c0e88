#pragma once

#include "engine/memory/Relocate.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Framework
{
  // A growable contiguous array of fixed-size elements. Live elements always
  // occupy slots 0 .. count-1; the block grows to capacity * 3 + 10 and a
  // removed element's slot is filled with the last element, so element
  // addresses are not stable and owners reach elements through Handles.
  //
  // The pool constructs and destroys nothing by itself, except that it moves
  // elements with the relocation operation it was given (see Relocate.h): on
  // growth every live element is relocated into the new block, and Free
  // relocates the last element into the freed slot. Without a relocation
  // operation the pool may only hold trivially copyable elements and moves
  // their bytes.
  //
  // The owner's re-pointing protocol:
  //  - create: Allocate, construct the element in the slot, Insert the slot
  //    into the HandleManager and store the Handle in the element; if
  //    Moved() is set, Update every element's entry (slot order) and
  //    ClearMovedFlag().
  //  - destroy: Remove the element's Handle, destroy the element in place,
  //    Free the slot; when Free returns an element, Update that element's
  //    Handle to the returned address.
  //
  // The header is self-contained so the physics library can use it without
  // linking the engine.
  class ObjectPool
  {
  public:
    ObjectPool() = default;

    ObjectPool(std::uint32_t objectSize, std::uint32_t capacity, RelocateFn relocate = nullptr)
      : m_objectSize(objectSize), m_capacity(capacity), m_relocate(relocate)
    {
      m_block = static_cast<unsigned char *>(std::malloc(BlockBytes(capacity)));
    }

    ~ObjectPool()
    {
      std::free(m_block);
      m_block = nullptr;
      m_objectSize = 0;
      m_count = 0;
      m_capacity = 0;
    }

    ObjectPool(const ObjectPool &) = delete;
    ObjectPool &operator=(const ObjectPool &) = delete;

    // Replaces the block (live elements are the owner's to destroy first);
    // the moved flag keeps its value.
    void Initialize(std::uint32_t objectSize, std::uint32_t capacity, RelocateFn relocate = nullptr)
    {
      std::free(m_block);
      m_objectSize = objectSize;
      m_capacity = capacity;
      m_relocate = relocate;
      m_count = 0;
      m_block = static_cast<unsigned char *>(std::malloc(BlockBytes(capacity)));
    }

    void SetRelocate(RelocateFn relocate) { m_relocate = relocate; }
    RelocateFn GetRelocate() const { return m_relocate; }

    // No bounds test: callers pass an index below the count.
    void *Get(std::uint32_t index) const { return m_block + static_cast<std::size_t>(index) * m_objectSize; }

    template <typename T>
    T *GetAs(std::uint32_t index) const
    {
      return static_cast<T *>(Get(index));
    }

    // A new slot at the end. Its memory is raw (zeroed only when the block
    // was just replaced); the caller constructs the element in it.
    void *Allocate()
    {
      if (m_count == m_capacity)
        Grow();
      return Get(m_count++);
    }

    // Removes the (already destroyed) element at `element` by relocating the
    // last element into its slot. Returns the slot that now holds the former
    // last element, the freed slot itself when it was the last one, or null
    // when the pool is now empty.
    void *Free(void *element)
    {
      if (m_count == 0)
        return nullptr;
      std::uint32_t index = static_cast<std::uint32_t>(
        (static_cast<unsigned char *>(element) - m_block) / m_objectSize);
      --m_count;
      if (m_count == 0)
        return nullptr;
      void *hole = Get(index);
      if (index != m_count)
        Move(hole, Get(m_count));
      return hole;
    }

    bool Moved() const { return m_moved; }
    void ClearMovedFlag() { m_moved = false; }

    std::uint32_t Count() const { return m_count; }
    std::uint32_t Capacity() const { return m_capacity; }
    std::uint32_t ObjectSize() const { return m_objectSize; }
    void *Block() const { return m_block; }

  private:
    std::size_t BlockBytes(std::uint32_t capacity) const
    {
      std::size_t bytes = static_cast<std::size_t>(m_objectSize) * capacity;
      return bytes ? bytes : 1;
    }

    void Move(void *to, void *from)
    {
      if (m_relocate)
        m_relocate(to, from);
      else
        std::memcpy(to, from, m_objectSize);
    }

    void Grow()
    {
      m_moved = true;
      std::uint32_t capacity = m_capacity * 3 + 10;
      unsigned char *block = static_cast<unsigned char *>(std::calloc(BlockBytes(capacity), 1));
      for (std::uint32_t i = 0; i < m_count; ++i)
        Move(block + static_cast<std::size_t>(i) * m_objectSize, Get(i));
      std::free(m_block);
      m_block = block;
      m_capacity = capacity;
    }

    unsigned char *m_block = nullptr;
    std::uint32_t m_objectSize = 1;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    bool m_moved = false;
    RelocateFn m_relocate = nullptr;
  };
}
