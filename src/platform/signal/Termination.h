#pragma once

namespace Platform
{
  // SIGTERM and SIGINT only record the request: a signal handler may do no
  // more. The event pump turns it into a quit (the path a closed window
  // takes) and the scripts' hook ends a script that never returns.
  // A second signal while the first is pending ends the program at once,
  // as does the first when the program has not ended kTerminationGraceSeconds
  // after it (the scripts' hook can be taken away by a script; nothing
  // reaches a finalizer that loops). The grace is counted with SIGALRM.
  // Installed before the video starts, so SDL keeps its own handlers off.
  constexpr unsigned kTerminationGraceSeconds = 60;
  void CatchTermination();
  // The shutdown is through: what follows (the sanitizers' exit checks) is
  // not the program's to hurry.
  void EndTerminationGrace();
  // Whether the program was asked to end; safe to ask at any time, from a
  // Lua hook as well.
  bool TerminationRequested();
}
