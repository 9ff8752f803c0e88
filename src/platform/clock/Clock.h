#pragma once

#include <cstdint>

namespace Platform
{
  // The high-resolution counter and sleep the frame pacing is built on.
  uint64_t QueryCounter();
  uint64_t QueryFrequency();
  void SleepMilliseconds(uint32_t milliseconds);
}
