#pragma once

#include <cstdint>

namespace DirectVantor
{
  // Kinds of renderer resource a Handle names.
  enum ObjectType : int32_t
  {
    OT_NONE = -1,
    OT_TEXTURE = 2,
    OT_VERTEXBUFFER = 3,
    OT_CONSTANTBUFFER = 5,
    OT_RENDERTARGET = 6,
    OT_CAMERA = 8,
    OT_ATLAS = 9,
  };

  // A typed reference to a renderer resource: for a camera the value is the
  // camera's address, for every other kind the index in its list. The value is
  // pointer-sized so a camera address survives on 64-bit.
  struct Handle
  {
    ObjectType type = OT_NONE;
    uintptr_t value = 0;

    constexpr Handle() = default;
    constexpr Handle(ObjectType t, uintptr_t v) : type(t), value(v) {}
    static constexpr Handle Invalid() { return Handle(); }
    constexpr bool IsValid() const { return type != OT_NONE; }
    constexpr bool operator==(const Handle &o) const { return type == o.type && value == o.value; }
    constexpr bool operator!=(const Handle &o) const { return !(*this == o); }
  };
}
