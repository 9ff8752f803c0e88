/*
 * Thin forwards to SDL; the difference of two counter values divided by the frequency gives
 * seconds.
 */
#include "platform/clock/Clock.h"

#include <SDL.h>

namespace Platform
{
  uint64_t QueryCounter() { return SDL_GetPerformanceCounter(); }

  uint64_t QueryFrequency() { return SDL_GetPerformanceFrequency(); }

  void SleepMilliseconds(uint32_t milliseconds) { SDL_Delay(milliseconds); }
}
