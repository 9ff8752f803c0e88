// The peer engine: LÖVE 11.4 (bench/love, or another peer folder), run as a
// child process with the arguments of one of its scenes. Answers its
// milliseconds per frame and the pixels its frames draw and clear (one frame
// of a scene, the frames of one pass through a frame file; the peer sums
// every draw's and clear's area, LÖVE having no occlusion query), or a
// negative time when `love` is not installed or printed nothing.
#pragma once

#include <cstdio>
#include <map>
#include <string>

namespace BenchPeer
{
  struct LoveResult
  {
    double ms = -1.0;
    double drawnPixels = -1.0, clearedPixels = -1.0;
    int frames = -1;  // the frames whose pixels those are
  };

  // A scene's figure is remembered for the rest of the run; a frame file's is
  // not, since the same file may hold another frame next time.
  inline LoveResult LoveRun(const std::string &arguments, const std::string &peer = "bench/love", bool remember = true)
  {
    static std::map<std::string, LoveResult> s_results;
    const std::string command = "love " + peer + " " + arguments + " 2>/dev/null";
    auto found = s_results.find(command);
    if (remember && found != s_results.end())
      return found->second;
    LoveResult result;
    if (std::FILE *pipe = popen(command.c_str(), "r"))
    {
      char line[256];
      while (std::fgets(line, sizeof line, pipe))
      {
        double value = 0.0;
        int count = 0;
        if (std::sscanf(line, "love_frames %d", &count) == 1)
          result.frames = count;
        else if (std::sscanf(line, "love_ms_per_frame %lf", &value) == 1)
          result.ms = value;
        else if (std::sscanf(line, "love_drawn_pixels %lf", &value) == 1)
          result.drawnPixels = value;
        else if (std::sscanf(line, "love_cleared_pixels %lf", &value) == 1)
          result.clearedPixels = value;
      }
      pclose(pipe);
    }
    if (remember)
      s_results[command] = result;
    return result;
  }

  // N sprites of 4 textures on 3 layers drawn as a LÖVE user would, one list
  // per layer and texture, unlit.
  inline LoveResult LoveSprites(int count) { return LoveRun("sprites " + std::to_string(count)); }
  // Frames planned from our renderer's passes, drawn onto the window;
  // grouped, each draw's sprites go texture by texture, not in recorded order.
  inline LoveResult LoveFrame(const std::string &file, bool grouped = false)
  {
    return LoveRun("frame " + file + (grouped ? " grouped" : ""), "bench/love", false);
  }
}
