#include "platform/signal/Termination.h"

#include <SDL.h>

#include <atomic>
#include <csignal>

#include <signal.h>
#include <unistd.h>

namespace Platform
{
  namespace
  {
    volatile std::sig_atomic_t s_requested = 0;
    std::atomic<unsigned> s_graceSeconds{kTerminationGraceSeconds};
    std::atomic<TerminationCallback> s_callback{nullptr};
    static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<TerminationCallback>::is_always_lock_free,
                  "the signal handler reads these");

    void EndNow(int signal)
    {
      std::signal(signal, SIG_DFL);
      std::raise(signal);
    }

    // A second request while the first is still being honoured ends the
    // program at once, and so does a first one the program has not honoured
    // within the grace: whatever keeps it from ending cleanly cannot outlast
    // either.
    void OnTerminate(int signal)
    {
      if (s_requested)
      {
        EndNow(signal);
        return;
      }
      s_requested = 1;
      alarm(s_graceSeconds.load());
      if (TerminationCallback callback = s_callback.load())
        callback();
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
    // The other request signal waits until the first one's handler is done.
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGINT);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = &OnGraceOver;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
  }

  void SetTerminationGrace(unsigned seconds) { s_graceSeconds.store(seconds > 0 ? seconds : 1); }

  unsigned TerminationGrace() { return s_graceSeconds.load(); }

  void SetTerminationCallback(TerminationCallback callback) { s_callback.store(callback); }

  void EndTerminationGrace() { alarm(0); }

  bool TerminationRequested() { return s_requested != 0; }
}
