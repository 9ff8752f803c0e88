/*
 * Binds a component class to its enum value, object size and relocation function, so callers can
 * build and destroy components through a base pointer without knowing the class. Creation in a
 * space takes a pool slot, constructs the object there, then registers a handle; destruction runs
 * the destructor before releasing the slot.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/memory/Relocate.h"
#include "modules/meta/Enums.h"
#include "modules/meta/TypeOf.h"
#include "types/object/GameComponent.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  // Makes the components of one type: in a space's pool, free-standing, and
  // destroys them in place. The pool of the type is sized by the object size
  // and moves its elements with the relocation operation.
  class ComponentCreator
  {
  public:
    ComponentCreator(EComponent type, std::uint32_t objectSize, RelocateFn relocate)
      : m_type(static_cast<int>(type)), m_objectSize(objectSize), m_relocate(relocate)
    {
    }
    virtual ~ComponentCreator() = default;

    virtual GameComponent *Create(GameSpace *space) = 0;
    virtual GameComponent *New() = 0;
    virtual void Destroy(GameSpace *space, GameComponent *component) = 0;

    // Indexes the factory's creator and type tables; AddComponentCreator ignores a value outside
    // them.
    int m_type;
    std::uint32_t m_objectSize;
    RelocateFn m_relocate;
  };

  template <typename T>
  class ComponentCreatorType : public ComponentCreator
  {
    static_assert(std::is_base_of_v<GameComponent, T>, "a component derives from GameComponent");

  public:
    explicit ComponentCreatorType(EComponent type)
      : ComponentCreator(type, static_cast<std::uint32_t>(sizeof(T)), RelocateOf<T>())
    {
    }

    GameComponent *Create(GameSpace *space) override
    {
      if (!space)
        return nullptr;
      ObjectPool *pool = space->GetComponentPool(static_cast<EComponent>(m_type));
      // The slot is cleared and constructed by this size, so a pool with other element sizes is
      // refused before anything is allocated.
      if (!pool || pool->ObjectSize() != m_objectSize)
        return nullptr;
      void *slot = pool->Allocate();
      // Members a constructor leaves alone read as zero.
      std::memset(slot, 0, m_objectSize);
      T *component = ::new (slot) T();
      Handle self = space->GetHandles().Insert(static_cast<GameComponent *>(component));
      if (self == Handle::null)
      {
        // Without a handle the component can't be registered, so construction is undone in
        // reverse: destructor first, then slot.
        component->~T();
        space->ReleaseComponentSlot(*pool, slot);
        if (pool->Moved())
          space->RepointComponents(*pool);
        return nullptr;
      }
      // Set after construction, so T's constructor can't rely on its handle, space or type.
      component->m_self = self;
      component->m_space = space;
      component->m_componentType = static_cast<EComponent>(m_type);
      component->m_typeInfo = GET_TYPE(T);
      if (pool->Moved())
      {
        space->RepointComponents(*pool);
        // Once the pool has moved, the result is looked up by handle instead of trusting the
        // earlier pointer.
        return space->GetHandles().GetAs<GameComponent>(self);
      }
      return component;
    }

    GameComponent *New() override
    {
      // Heap-allocated, with no handle or space assigned here; Destroy is unsuitable because it
      // releases a pool slot.
      T *component = new T();
      component->m_componentType = static_cast<EComponent>(m_type);
      component->m_typeInfo = GET_TYPE(T);
      return component;
    }

    void Destroy(GameSpace *space, GameComponent *component) override
    {
      if (!space || !component)
        return;
      ObjectPool *pool = space->GetComponentPool(static_cast<EComponent>(m_type));
      // The cast is unchecked: the component must really be a T.
      static_cast<T *>(component)->~T();
      if (pool)
        space->ReleaseComponentSlot(*pool, component);
    }
  };
}
