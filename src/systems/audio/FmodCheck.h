#pragma once

namespace Framework
{
  // Every audio call's result passes through here. 0 is success; any other
  // code is logged at level 0 as "FMOD error! (%d)  %s", but only when it
  // differs from the last code logged. Returns true when there was an error.
  bool CheckFmodResult(int result);

  // Forgets the last code logged (a new audio system starts afresh).
  void ResetFmodResultLog();
}
