/*
 * Writes log lines to a file or to standard output. Both TraceLog::Log and the free Trace end in
 * WriteLine, which filters by level, puts the time and level in front and escapes the message.
 * Trace uses the log published in g_TraceLog; with none, it writes levels 0 to 2 to standard
 * output.
 */
#include "engine/debug/TraceLog.h"

#include <cstdarg>
#include <ctime>
#include <string>

#include "engine/debug/LogEscape.h"

namespace Framework
{
  TraceLog *g_TraceLog = nullptr;

  namespace
  {
    const char *const s_headers[] = {
      "%s [ERROR]    ",
      "%s [WARNING]  ",
      "%s [DEBUG]    ",
      "%s [INFO]     ",
    };

    // Every line of the log passes here, so it is here that a line is made
    // plain: written whole, escaped whole, ended by us.
    void WriteLine(FILE *file, int verbosity, int level, const char *format, va_list args)
    {
      // Checked before s_headers is indexed, so a negative level or one above TRACE_INFO does not
      // reach the table.
      if (level > verbosity || level < 0 || level > TRACE_INFO)
        return;
      FILE *out = file ? file : stdout;
      char time[16];
      TimeOfDay(time);
      char header[48];
      std::snprintf(header, sizeof(header), s_headers[level], time);
      std::string line = header;
      line += LogMessageText(FormatLogText(format, args), format);
      // A format that ends with a line feed of its own gets a second one here, which leaves a
      // blank line.
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), out);
    }
  }

  void TimeOfDay(char (&out)[16])
  {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (std::strftime(out, sizeof(out), "%H:%M:%S", &local) == 0)
      out[0] = '\0';
  }

  TraceLog::TraceLog()
  {
    g_TraceLog = this;
    Log(TRACE_INFO, "TraceLog Started\n");
  }

  TraceLog::~TraceLog()
  {
    // The last line has to go out before the file is closed.
    Log(TRACE_INFO, "TraceLog Ending\n");
    if (m_file)
      std::fclose(m_file);
    if (g_TraceLog == this)
      g_TraceLog = nullptr;
  }

  void TraceLog::Log(int level, const char *format, ...)
  {
    va_list args;
    va_start(args, format);
    WriteLine(m_file, m_verbosity, level, format, args);
    va_end(args);
  }

  void Trace(int level, const char *format, ...)
  {
    va_list args;
    va_start(args, format);
    if (g_TraceLog)
      WriteLine(g_TraceLog->m_file, g_TraceLog->m_verbosity, level, format, args);
    else
      WriteLine(nullptr, 2, level, format, args);
    va_end(args);
  }
}
