// The peer engine: LÖVE 11.4 drawing N sprites of 4 textures on 3 layers
// (bench/love), run as a child process. Answers its milliseconds per frame, or
// a negative number when `love` is not installed or printed nothing.
#pragma once

#include <cstdio>
#include <map>
#include <string>

namespace BenchPeer
{
  inline double LoveMilliseconds(int count)
  {
    static std::map<int, double> s_results;
    auto found = s_results.find(count);
    if (found != s_results.end())
      return found->second;
    double ms = -1.0;
    const std::string command = "love bench/love " + std::to_string(count) + " 2>/dev/null";
    if (std::FILE *pipe = popen(command.c_str(), "r"))
    {
      char line[256];
      while (std::fgets(line, sizeof line, pipe))
      {
        int n = 0;
        double value = 0.0;
        if (std::sscanf(line, "love_ms_per_frame %d %lf", &n, &value) == 2 && n == count)
          ms = value;
      }
      pclose(pipe);
    }
    s_results[count] = ms;
    return ms;
  }
}
