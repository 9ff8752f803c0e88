#include "engine/debug/Assert.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <string>

#include "engine/debug/LogEscape.h"

namespace Framework
{
  void AssertPrint(const char * /*expression*/, const char *file, int line, const char *format, ...)
  {
    // The report is escaped and cut as every log line is: a file name in the
    // message is shown, its control bytes written out, and a message of any
    // length makes a line of bounded length that says how much it left out.
    std::string text = std::string(file ? file : "") + "(" + std::to_string(line) + ") : ";
    if (format)
    {
      va_list args;
      va_start(args, format);
      text += FormatLogText(format, args);
      va_end(args);
    }
    else
      text += "No Error Message";
    const std::string report = LogMessageText(text, format) + '\n';
    std::fwrite(report.data(), 1, report.size(), stderr);
  }

  void OpenConsole()
  {
    // A Linux terminal is already the program's console: opening it means
    // making both streams unbuffered and keeping iostreams in step with stdio,
    // so lines from either reach it in order. Doing it twice is harmless.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::ios::sync_with_stdio(true);
  }
}
