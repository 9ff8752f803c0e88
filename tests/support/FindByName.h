// The first live object of a space with the name, as tests and benchmarks
// look up the objects a level file names; null without a space or a match.
#pragma once

#include <cstdint>
#include <string>

#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace TestSupport
{
  inline Framework::GameObject *FindByName(Framework::GameSpace *space, const std::string &name)
  {
    if (!space)
      return nullptr;
    Framework::ObjectPool &pool = space->GetObjectPool();
    for (std::uint32_t i = 0; i < pool.Count(); ++i)
    {
      auto *object = static_cast<Framework::GameObject *>(pool.Get(i));
      if (object->m_alive && object->m_name == name)
        return object;
    }
    return nullptr;
  }
}
