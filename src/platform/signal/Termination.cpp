#include "platform/signal/Termination.h"

#include <SDL.h>

#include <csignal>

#include <signal.h>
#include <unistd.h>

namespace Platform
{
  namespace
  {
    volatile std::sig_atomic_t s_requested = 0;

    void EndNow(int signal)
    {
      std::signal(signal, SIG_DFL);
      std::raise(signal);
    }

    // A second request while the first is still being honoured ends the
    // program at once, and so does a first one the program has not honoured
    // within the grace: whatever keeps it from ending cleanly (a finalizer
    // that loops, a script that took its hook away) cannot outlast either.
    void OnTerminate(int signal)
    {
      if (s_requested)
      {
        EndNow(signal);
        return;
      }
      s_requested = 1;
      alarm(kTerminationGraceSeconds);
    }

    void OnGraceOver(int) { EndNow(SIGTERM); }
  }

  void CatchTermination()
  {
    // SDL would turn the signals into a quit event only at the next pump,
    // which a script that never returns never reaches.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = &OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = &OnGraceOver;
    sigaction(SIGALRM, &action, nullptr);
  }

  void EndTerminationGrace() { alarm(0); }

  bool TerminationRequested() { return s_requested != 0; }
}
