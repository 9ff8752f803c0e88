#pragma once

#include "engine/memory/HandleManager.h"
#include "engine/memory/ObjectPool.h"

namespace Framework
{
  // The two re-pointing steps every pool owner runs, for elements of type T
  // that keep their own Handle in `handleField` (a base class's field works
  // too: &Generic::m_handle).

  // After creating an element: when the allocation replaced the block, every
  // element's entry is re-pointed in slot order and the moved flag cleared.
  template <typename T>
  void RepointMoved(ObjectPool &pool, HandleManager &table, Handle T::*handleField)
  {
    if (!pool.Moved())
      return;
    for (std::uint32_t i = 0; i < pool.Count(); ++i)
    {
      T *element = pool.GetAs<T>(i);
      table.Update(element, element->*handleField);
    }
    pool.ClearMovedFlag();
  }

  // After the element's handle was removed and the element destroyed in
  // place: frees its slot and re-points the element moved into it.
  template <typename T>
  void FreeAndRepoint(ObjectPool &pool, HandleManager &table, void *element, Handle T::*handleField)
  {
    if (T *moved = static_cast<T *>(pool.Free(element)))
      table.Update(moved, moved->*handleField);
  }
}
