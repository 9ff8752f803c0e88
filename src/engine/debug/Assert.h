#pragma once

namespace Framework
{
  // Reports a failed check as "file(line) : message" on standard error and
  // returns: a failed check never stops the program. The expression text is
  // passed for the reader of the call site and is not printed.
  void AssertPrint(const char *expression, const char *file, int line, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

  // Opens the console for the log ("-console"): both standard streams unbuffered.
  void OpenConsole();
}

// Checks a condition and reports it through AssertPrint with the given source
// name (the engine's own file names, not the build's paths).
#define QUORVIK_ASSERT(condition, source, ...)                                \
  do                                                                          \
  {                                                                           \
    if (!(condition))                                                         \
      ::Framework::AssertPrint(#condition, source, __LINE__, __VA_ARGS__);   \
  } while (0)
