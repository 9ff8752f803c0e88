// A full disk for the test's own process: while a FullDisk lives, no file
// takes another byte (a write fails with EFBIG, often only when the file is
// flushed at its close, as on a disk without room). A save's temporary is
// always a new file beside the file it replaces, so this is how a test makes
// its writes fail. The engine's log would not get its bytes either: its
// lines are kept in memory meanwhile, and Log() gives them.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>

#include "engine/debug/TraceLog.h"

namespace TestSupport
{
  class FullDisk
  {
  public:
    FullDisk()
    {
      m_kept = Framework::g_TraceLog ? Framework::g_TraceLog->m_file : nullptr;
      m_memory = ::open_memstream(&m_text, &m_size);
      if (Framework::g_TraceLog)
        Framework::g_TraceLog->m_file = m_memory;
      std::fflush(stdout);
      m_signal = std::signal(SIGXFSZ, SIG_IGN);
      ::getrlimit(RLIMIT_FSIZE, &m_limit);
      rlimit none = m_limit;
      none.rlim_cur = 0;
      m_full = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }

    ~FullDisk() { Log(); }

    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // Whether the disk could be made full (the limit was taken).
    bool Full() const { return m_full; }

    // Gives the disk its room back and answers what was logged meanwhile.
    std::string Log()
    {
      if (m_memory)
      {
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_signal);
        if (Framework::g_TraceLog && Framework::g_TraceLog->m_file == m_memory)
          Framework::g_TraceLog->m_file = m_kept;
        std::fclose(m_memory);
        m_memory = nullptr;
        m_log.assign(m_text ? m_text : "", m_size);
        std::free(m_text);
        m_text = nullptr;
      }
      return m_log;
    }

  private:
    std::FILE *m_kept = nullptr;
    std::FILE *m_memory = nullptr;
    char *m_text = nullptr;
    std::size_t m_size = 0;
    std::string m_log;
    rlimit m_limit{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_full = false;
  };
}
