#pragma once

#include <cstdint>

#include "modules/meta/TypeRegistry.h"

namespace Framework
{
  // The records keep the metatable name's pointer, so the texts live as long
  // as the program; one per type, however often registration runs.
  const char *MetatableName(const char *name);

  // A member's offset in a class that is not standard-layout.
  template <typename C, typename M>
  std::uint32_t OffsetOf(M C::*member)
  {
    alignas(C) static unsigned char storage[sizeof(C)];
    const C *object = reinterpret_cast<const C *>(storage);
    return static_cast<std::uint32_t>(reinterpret_cast<const unsigned char *>(&(object->*member)) - storage);
  }

  // A component or record type with its metatable name and tweak code.
  template <typename T>
  TypeInfo *RegisterTweakType(const char *name, int tweakType)
  {
    TypeInfo *type =
        TypeRegistry::RegisterType<T>(static_cast<std::uint32_t>(sizeof(T)), name, MetatableName(name), false);
    type->SetTweakType(tweakType);
    return type;
  }
}
