#include "engine/debug/Assert.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>

namespace Framework
{
  void AssertPrint(const char * /*expression*/, const char *file, int line, const char *format, ...)
  {
    char buffer[2048];
    int used = std::snprintf(buffer, sizeof(buffer), "%s(%d) : ", file ? file : "", line);
    if (used < 0)
      used = 0;
    if (used < static_cast<int>(sizeof(buffer)))
    {
      if (format)
      {
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer + used, sizeof(buffer) - used, format, args);
        va_end(args);
      }
      else
      {
        std::snprintf(buffer + used, sizeof(buffer) - used, "No Error Message");
      }
    }
    std::fprintf(stderr, "%s\n", buffer);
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
