#pragma once

namespace Platform
{
  // SIGTERM and SIGINT only record the request: a signal handler may do no
  // more. The event pump turns it into a quit (the path a closed window
  // takes) and the scripts' hook ends a script that never returns.
  // A second signal while the first is pending ends the program at once.
  // Installed before the video starts, so SDL keeps its own handlers off.
  void CatchTermination();
  // Whether the program was asked to end; safe to ask at any time, from a
  // Lua hook as well.
  bool TerminationRequested();
}
