// The machine's load, read beside every figure a benchmark prints: on a
// shared machine it tells what else ran while the figure was taken.
#pragma once

#include <cstdio>
#include <string>

namespace BenchPeer
{
  // The machine's one-minute load (/proc/loadavg), or -1 when unknown.
  inline double OneMinuteLoad()
  {
    double one = -1.0;
    if (std::FILE *file = std::fopen("/proc/loadavg", "r"))
    {
      if (std::fscanf(file, "%lf", &one) != 1)
        one = -1.0;
      std::fclose(file);
    }
    return one;
  }

  // The machine's load, printed beside every figure.
  inline std::string Load()
  {
    double one = 0.0, five = 0.0, fifteen = 0.0;
    std::string text = "load unknown";
    if (std::FILE *file = std::fopen("/proc/loadavg", "r"))
    {
      if (std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) == 3)
      {
        char line[64];
        std::snprintf(line, sizeof line, "load %.2f %.2f %.2f", one, five, fifteen);
        text = line;
      }
      std::fclose(file);
    }
    return text;
  }
}
