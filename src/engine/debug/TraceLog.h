#pragma once

#include <cstdio>

namespace Framework
{
  enum ETraceLevel
  {
    TRACE_ERROR = 0,
    TRACE_WARNING = 1,
    TRACE_DEBUG = 2,
    TRACE_INFO = 3,
  };

  // The levelled line log. One instance lives inside the Engine and publishes
  // itself through g_TraceLog; Log() drops messages above the verbosity.
  class TraceLog
  {
  public:
    TraceLog();
    ~TraceLog();
    TraceLog(const TraceLog &) = delete;
    TraceLog &operator=(const TraceLog &) = delete;

    void Log(int level, const char *format, ...) __attribute__((format(printf, 3, 4)));

    FILE *m_file = nullptr;
    int m_verbosity = 2;
  };

  extern TraceLog *g_TraceLog;

  // Logs through the engine's trace log, or with the same format and verbosity
  // when none exists (tools, tests and code running before the engine).
  void Trace(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));

  // The time of day as "HH:MM:SS" in local time.
  void TimeOfDay(char (&out)[16]);
}
