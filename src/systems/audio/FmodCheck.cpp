/*
 * Turns a result code into a yes-or-no failure and logs it, holding back repeats so that a call
 * failing every frame writes one line.
 */
#include "systems/audio/FmodCheck.h"

#include "engine/debug/TraceLog.h"
#include "platform/audio/AudioTypes.h"

namespace Framework
{
  namespace
  {
    int s_lastLogged = 0;
  }

  bool CheckFmodResult(int result)
  {
    if (result == Platform::Audio::OK)
      return false;
    // A success in between does not reset the memory: the codes 30, 0, 30 log once, while 30, 31,
    // 30 log three times.
    if (result != s_lastLogged)
    {
      s_lastLogged = result;
      Trace(TRACE_ERROR, "FMOD error! (%d)  %s", result, Platform::Audio::ErrorString(result));
    }
    return true;
  }

  void ResetFmodResultLog() { s_lastLogged = 0; }
}
