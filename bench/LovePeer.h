// The peer engine: LÖVE 11.4 (bench/love, or another peer folder), run as a
// child process with the arguments of one of its scenes. Answers its
// milliseconds per frame and the pixels its frames draw and clear (one frame
// of a scene, the frames of one pass through a frame file; the peer sums
// every draw's and clear's area, LÖVE having no occlusion query), with the
// frames of a frame file it replayed in turn, or a negative time when `love`
// is not installed or printed nothing. Every call runs the peer afresh, and
// reads the machine's load just before it starts.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/memory/KeepFreedMemory.h"

namespace BenchPeer
{
  // How the peer's allocator is set up. Ours keeps freed memory
  // (KeepFreedMemory); LÖVE leaves glibc's malloc as it comes, handing freed
  // memory back and faulting it in again the next frame. The peer is run
  // both ways: as its users run it, and with our settings handed to glibc
  // through GLIBC_TUNABLES, which LÖVE does not override, the like-for-like
  // one.
  enum class PeerHeap
  {
    AsLoveUsersRunIt,
    OurSettings,
  };
  constexpr PeerHeap kPeerHeaps[] = {PeerHeap::AsLoveUsersRunIt, PeerHeap::OurSettings};

  // The order of the peer's two runs for one figure. The second run of a
  // pair finds the machine as the first left it (its caches, the files it
  // read, the load it added), so the order turns from one repetition to the
  // next: as its users run it first at even turns, with our settings first at
  // odd ones. A benchmark process makes one repetition by default, so
  // QUORVIK_BENCH_PEER_FIRST=ours starts a process at the other order, for
  // rounds of processes to alternate as repetitions do.
  inline std::array<PeerHeap, 2> PeerOrder(int turn)
  {
    const char *first = std::getenv("QUORVIK_BENCH_PEER_FIRST");
    const bool oursFirst = (turn % 2 != 0) != (first && std::strcmp(first, "ours") == 0);
    if (oursFirst)
      return {PeerHeap::OurSettings, PeerHeap::AsLoveUsersRunIt};
    return {PeerHeap::AsLoveUsersRunIt, PeerHeap::OurSettings};
  }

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

  // Our mallopt calls as glibc's tunables: a tunable set this way turns off
  // glibc's own raising of the thresholds as mallopt does.
  inline std::string OurHeapTunables()
  {
    return "glibc.malloc.mmap_threshold=" + std::to_string(Framework::kHeapBlockLimit) +
           ":glibc.malloc.trim_threshold=" + std::to_string(Framework::kKeptFreeHeap);
  }

  inline const char *HeapName(PeerHeap heap)
  {
    return heap == PeerHeap::OurSettings ? "with our heap settings" : "as LÖVE users run it";
  }

  // One frame of a pass through a frame file as the peer drew it: which one
  // (counted from 0 in the file's order) and what it drew and cleared.
  struct ReplayedFrame
  {
    int index = -1;
    double drawnPixels = 0.0, clearedPixels = 0.0;
  };

  struct LoveResult
  {
    double ms = -1.0;
    double drawnPixels = -1.0, clearedPixels = -1.0;
    int frames = -1;  // the frames whose pixels those are
    double load = -1.0;  // the one-minute load just before the run started
    std::vector<ReplayedFrame> replayed;  // a frame file's, in the order drawn

    // The peer drew frames 0 to count-1 once each, in order.
    bool ReplayedInOrder(int count) const
    {
      if (static_cast<int>(replayed.size()) != count)
        return false;
      for (int i = 0; i < count; ++i)
        if (replayed[static_cast<size_t>(i)].index != i)
          return false;
      return true;
    }
  };

  inline std::string LoveCommand(const std::string &arguments, PeerHeap heap, const std::string &peer)
  {
    const std::string environment =
      heap == PeerHeap::OurSettings ? "env GLIBC_TUNABLES=" + OurHeapTunables() : "env -u GLIBC_TUNABLES";
    return environment + " love " + peer + " " + arguments + " 2>/dev/null";
  }

  inline LoveResult LoveRun(const std::string &arguments, PeerHeap heap, const std::string &peer = "bench/love")
  {
    LoveResult result;
    result.load = OneMinuteLoad();
    if (std::FILE *pipe = popen(LoveCommand(arguments, heap, peer).c_str(), "r"))
    {
      char line[256];
      while (std::fgets(line, sizeof line, pipe))
      {
        double value = 0.0;
        int count = 0;
        ReplayedFrame replayed;
        if (std::sscanf(line, "love_frames %d", &count) == 1)
          result.frames = count;
        else if (std::sscanf(line, "love_replayed %d %lf %lf", &replayed.index, &replayed.drawnPixels,
                             &replayed.clearedPixels) == 3)
          result.replayed.push_back(replayed);
        else if (std::sscanf(line, "love_ms_per_frame %lf", &value) == 1)
          result.ms = value;
        else if (std::sscanf(line, "love_drawn_pixels %lf", &value) == 1)
          result.drawnPixels = value;
        else if (std::sscanf(line, "love_cleared_pixels %lf", &value) == 1)
          result.clearedPixels = value;
      }
      pclose(pipe);
    }
    return result;
  }

  // N sprites of 4 textures on 3 layers drawn as a LÖVE user would, one list
  // per layer and texture, unlit.
  inline LoveResult LoveSprites(int count, PeerHeap heap) { return LoveRun("sprites " + std::to_string(count), heap); }
  // Frames planned from our renderer's passes, drawn onto the window;
  // grouped, each draw's sprites go texture by texture, not in recorded order.
  inline LoveResult LoveFrame(const std::string &file, PeerHeap heap, bool grouped = false)
  {
    return LoveRun("frame " + file + (grouped ? " grouped" : ""), heap);
  }
}
