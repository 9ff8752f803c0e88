#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Framework
{
  // A reference to a pooled element that survives the element moving: the low
  // 16 bits index an entry of the owner's HandleManager, the high 16 bits are
  // the generation that entry must still carry. Pool elements change address
  // whenever their pool grows or loses an element, so anything kept across
  // frames is a Handle and is resolved at the moment of use.
  class Handle
  {
  public:
    // All ones: index 65535, generation 65535. It never names an entry.
    static const Handle null;

    constexpr Handle() : m_value(0xFFFFFFFFu) {}
    constexpr Handle(std::uint16_t index, std::uint16_t generation)
      : m_value((static_cast<std::uint32_t>(generation) << 16) | index)
    {
    }
    // Explicit, so that comparing a handle with a plain number is never
    // ambiguous between the two conversions.
    constexpr explicit Handle(std::uint32_t value) : m_value(value) {}

    constexpr operator std::uint32_t() const { return m_value; }
    constexpr std::uint32_t Value() const { return m_value; }
    constexpr std::uint16_t Index() const { return static_cast<std::uint16_t>(m_value & 0xFFFFu); }
    constexpr std::uint16_t Generation() const { return static_cast<std::uint16_t>(m_value >> 16); }

    constexpr bool operator==(const Handle &other) const { return m_value == other.m_value; }
    constexpr bool operator!=(const Handle &other) const { return m_value != other.m_value; }
    // Generation decides first, index second: the order in which hook
    // handlers run.
    constexpr bool operator<(const Handle &other) const { return m_value < other.m_value; }

  private:
    std::uint32_t m_value;
  };

  constexpr Handle Handle::null = Handle(0xFFFFFFFFu);

  static_assert(sizeof(Handle) == 4, "a Handle is one 32-bit value");
}

template <>
struct std::hash<Framework::Handle>
{
  std::size_t operator()(const Framework::Handle &handle) const noexcept
  {
    return std::hash<std::uint32_t>()(handle.Value());
  }
};
