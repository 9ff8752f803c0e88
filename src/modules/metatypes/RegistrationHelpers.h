#pragma once

#include <cstdint>
#include <type_traits>

#include "modules/meta/TypeRegistry.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // The tweak code of a member that holds a component: the tweak walk opens
  // such a member's own members, and every library's records give it.
  inline constexpr int TWEAK_COMPONENT = 26;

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

  // A component class without a copy assignment of its own (a collider's
  // body, a sprite's texture slot stay its own) is copied as every
  // component's assignment copies: member by member through its record.
  // Without this, archetype and object copies would silently keep defaults.
  template <typename T>
  void *CopyReflected(void *dest, const void *src)
  {
    GameComponent &target = *static_cast<T *>(dest);
    target = *static_cast<const T *>(src);
    return dest;
  }

  // A component or record type with its metatable name and tweak code.
  template <typename T>
  TypeInfo *RegisterTweakType(const char *name, int tweakType)
  {
    TypeInfo *type =
        TypeRegistry::RegisterType<T>(static_cast<std::uint32_t>(sizeof(T)), name, MetatableName(name), false);
    type->SetTweakType(tweakType);
    if constexpr (std::is_base_of_v<GameComponent, T> && !std::is_copy_assignable_v<T>)
      type->Copy = &CopyReflected<T>;
    return type;
  }
}
