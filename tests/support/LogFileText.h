// The engine's log written to a file of the test's own, read back whole while
// the engine goes on writing after it.
#pragma once

#include <cstdio>
#include <string>

namespace TestSupport
{
  inline std::string LogFileText(std::FILE *file)
  {
    std::string text;
    if (!file)
      return text;
    std::fflush(file);
    std::rewind(file);
    char buffer[4096];
    std::size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
      text.append(buffer, read);
    std::fseek(file, 0, SEEK_END);
    return text;
  }
}
