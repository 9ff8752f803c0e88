#pragma once

namespace Platform
{
  // SIGTERM and SIGINT record the request and call the callback set below,
  // which may do only what a signal handler may. The event pump turns the
  // request into a quit (the path a closed window takes) and the callback
  // stops the scripts that are running.
  // A second signal while the first is pending ends the program at once,
  // as does the first when the program has not ended the grace after it
  // (a single C call of a script that never returns, a finalizer that loops
  // while the collector runs it: neither comes back to be stopped). The
  // grace is counted with SIGALRM.
  // Installed before the video starts, so SDL keeps its own handlers off.
  constexpr unsigned kTerminationGraceSeconds = 60;
  void CatchTermination();
  // The grace from the next request on (at least one second).
  void SetTerminationGrace(unsigned seconds);
  // The grace the next request is given, in seconds: the one its alarm is
  // set to.
  unsigned TerminationGrace();
  // Called once, from the signal handler, at the first request.
  using TerminationCallback = void (*)();
  void SetTerminationCallback(TerminationCallback callback);
  // The shutdown is through: what follows (the sanitizers' exit checks) is
  // not the program's to hurry.
  void EndTerminationGrace();
  // Whether the program was asked to end; safe to ask at any time, from a
  // Lua hook as well.
  bool TerminationRequested();
}
