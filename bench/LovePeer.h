// The peer engine: LÖVE 11.4 (bench/love, or another peer folder), run as a
// child process with the arguments of one of its scenes. Answers its
// milliseconds per frame, or a negative number when `love` is not installed or
// printed nothing.
#pragma once

#include <cstdio>
#include <map>
#include <string>

namespace BenchPeer
{
  // A scene's figure is remembered for the rest of the run; a frame file's is
  // not, since the same file may hold another frame next time.
  inline double LoveRun(const std::string &arguments, const std::string &peer = "bench/love", bool remember = true)
  {
    static std::map<std::string, double> s_results;
    const std::string command = "love " + peer + " " + arguments + " 2>/dev/null";
    auto found = s_results.find(command);
    if (remember && found != s_results.end())
      return found->second;
    double ms = -1.0;
    if (std::FILE *pipe = popen(command.c_str(), "r"))
    {
      char line[256];
      while (std::fgets(line, sizeof line, pipe))
      {
        double value = 0.0;
        if (std::sscanf(line, "love_ms_per_frame %lf", &value) == 1)
          ms = value;
      }
      pclose(pipe);
    }
    if (remember)
      s_results[command] = ms;
    return ms;
  }

  // N sprites of 4 textures on 3 layers, the textures alternating sprite by
  // sprite, love.run's sleep kept: the first peer, which breaks LÖVE's batching.
  inline double LoveMilliseconds(int count) { return LoveRun(std::to_string(count)); }
  // The same sprites drawn as a LÖVE user would: one list per layer and
  // texture, no sleep.
  inline double LoveGroupedMilliseconds(int count) { return LoveRun("sprites " + std::to_string(count)); }
  // A frame recorded from our renderer, drawn with the same work, into a
  // picture canvas or straight onto the window; grouped, each layer's sprites
  // are drawn texture by texture as a LÖVE user would, not in recorded order.
  inline double LoveFrameMilliseconds(const std::string &file, bool onCanvas, bool grouped = false)
  {
    return LoveRun("frame " + file + (onCanvas ? " canvas" : " window") + (grouped ? " grouped" : ""), "bench/love",
                   false);
  }
}
