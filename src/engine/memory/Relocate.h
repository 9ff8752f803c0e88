#pragma once

#include <new>
#include <utility>

namespace Framework
{
  // Moves one pool element from `from` to the raw storage at `to`: it
  // move-constructs the value at the new address and destroys the old one.
  // Pools never move elements as raw bytes, because std::string, std::list,
  // std::map and friends may point into themselves; a byte copy would leave
  // those pointers aimed at the old block. After the call `from` is raw
  // storage and `to` holds a live value.
  using RelocateFn = void (*)(void *to, void *from);

  template <typename T>
  void RelocateElement(void *to, void *from)
  {
    T *source = static_cast<T *>(from);
    ::new (to) T(std::move(*source));
    source->~T();
  }

  // The relocation operation for a plain C++ element type, e.g.
  // `ObjectPool pool(sizeof(PhysicsBody), 1000, RelocateOf<PhysicsBody>());`.
  template <typename T>
  constexpr RelocateFn RelocateOf()
  {
    return &RelocateElement<T>;
  }
}
