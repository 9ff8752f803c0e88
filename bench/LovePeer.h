// The peer engine: LÖVE 11.4 (bench/love, or another peer folder), run as a
// child process with the arguments of one of its scenes. Run once for a
// figure (LoveRun), it answers its milliseconds per frame and the pixels its
// frames draw and clear (one frame of a scene, the frames of one pass through
// a frame file; the peer sums every draw's and clear's area, LÖVE having no
// occlusion query), with the frames of a frame file it replayed in turn, or
// a negative time when `love` is not installed or printed nothing; each run
// reads the machine's load just before it starts. Served (ServedPeer), one
// process draws block after block of frames as it is asked, for ours and
// the peer to take turns over the same frames.
#pragma once

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MachineLoad.h"
#include "engine/memory/KeepFreedMemory.h"

extern char **environ;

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

  // Mesa's software rasteriser starts a thread per core unless LP_NUM_THREADS
  // says otherwise, and two processes of a thread per core on a loaded shared
  // machine fight for the cores in ways that change from run to run. Ours and
  // every peer are therefore given the same count: the environment's when it
  // names one, this one otherwise.
  constexpr int kRasteriserThreads = 4;

  // Sets LP_NUM_THREADS to kRasteriserThreads unless the environment gives
  // it, and answers the count. Called before our device is made (Mesa reads
  // it then), so ours and every peer started later, which inherit our
  // environment, rasterise with the same count.
  inline std::string SameRasteriserThreads()
  {
    const char *given = std::getenv("LP_NUM_THREADS");
    if (given && *given)
      return given;
    setenv("LP_NUM_THREADS", std::to_string(kRasteriserThreads).c_str(), 1);
    return std::to_string(kRasteriserThreads);
  }

  // The rasteriser threads a process runs (Mesa names them llvmpipe-N), to
  // show both sides took the count; 0: ours.
  inline int RunningRasteriserThreads(pid_t pid = 0)
  {
    const std::filesystem::path tasks =
      std::filesystem::path("/proc") / (pid ? std::to_string(pid) : std::string("self")) / "task";
    std::error_code error;
    int threads = 0;
    for (const auto &task : std::filesystem::directory_iterator(tasks, error))
    {
      char name[32] = "";
      if (std::FILE *file = std::fopen((task.path() / "comm").c_str(), "r"))
      {
        if (!std::fgets(name, sizeof name, file))
          name[0] = 0;
        std::fclose(file);
      }
      threads += std::strncmp(name, "llvmpipe-", 9) == 0;
    }
    return threads;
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

  // Frames 0 to count-1 replayed once each, in order.
  inline bool InOrder(const std::vector<ReplayedFrame> &replayed, int count)
  {
    if (static_cast<int>(replayed.size()) != count)
      return false;
    for (int i = 0; i < count; ++i)
      if (replayed[static_cast<size_t>(i)].index != i)
        return false;
    return true;
  }

  struct LoveResult
  {
    double ms = -1.0;
    double drawnPixels = -1.0, clearedPixels = -1.0;
    int frames = -1;  // the frames whose pixels those are
    double load = -1.0;  // the one-minute load just before the run started
    std::vector<ReplayedFrame> replayed;  // a frame file's, in the order drawn

    // The peer drew frames 0 to count-1 once each, in order.
    bool ReplayedInOrder(int count) const { return InOrder(replayed, count); }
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

  // One block of frames a served peer drew, timed: their milliseconds a
  // frame, their fill summed, and each frame as it drew it.
  struct BlockResult
  {
    double ms = -1.0;
    int frames = -1;
    double drawnPixels = -1.0, clearedPixels = -1.0;
    double load = -1.0;  // the one-minute load just before the block was asked for
    std::vector<ReplayedFrame> replayed;

    bool ReplayedInOrder(int count) const { return InOrder(replayed, count); }
  };

  // LÖVE served (bench/love blocks mode): one process kept for a whole
  // figure, which draws the blocks of frames it is asked for on its standard
  // input and waits in between, so that ours and the peer can take turns
  // over the same frames while the machine's load is what it is for both. It
  // inherits our environment (LP_NUM_THREADS with it), its heap set up as
  // `heap` says. Every call answers false, or a block of no frames, once the
  // peer is gone or was never there.
  class ServedPeer
  {
  public:
    ServedPeer(const std::string &arguments, PeerHeap heap, const std::string &peer = "bench/love")
    {
      // A peer that died must not take the benchmark with it on our next
      // write.
      std::signal(SIGPIPE, SIG_IGN);
      int toPeer[2], fromPeer[2];
      if (pipe2(toPeer, O_CLOEXEC) != 0)
        return;
      if (pipe2(fromPeer, O_CLOEXEC) != 0)
      {
        close(toPeer[0]);
        close(toPeer[1]);
        return;
      }
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
      posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
      // exec: the process is LÖVE itself, whose threads can be counted.
      const std::string command = "exec " + LoveCommand("blocks " + arguments, heap, peer);
      const char *argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
      const bool started =
        posix_spawn(&m_pid, "/bin/sh", &actions, nullptr, const_cast<char *const *>(argv), environ) == 0;
      posix_spawn_file_actions_destroy(&actions);
      close(toPeer[0]);
      close(fromPeer[1]);
      if (!started)
      {
        m_pid = 0;
        close(toPeer[1]);
        close(fromPeer[0]);
        return;
      }
      m_in = fdopen(toPeer[1], "w");
      m_out = fdopen(fromPeer[0], "r");
    }

    ~ServedPeer()
    {
      // The end of its input is its end.
      if (m_in)
        std::fclose(m_in);
      if (m_out)
      {
        char line[256];
        while (std::fgets(line, sizeof line, m_out))
        {
        }
        std::fclose(m_out);
      }
      if (m_pid > 0)
      {
        int status = 0;
        waitpid(m_pid, &status, 0);
      }
    }

    ServedPeer(const ServedPeer &) = delete;
    ServedPeer &operator=(const ServedPeer &) = delete;

    pid_t Pid() const { return m_pid; }
    bool Running() const { return m_in && m_out; }

    // A frame file's textures, warm-up frame and timed frames, which the
    // next blocks draw in turn.
    bool Load(const std::string &path, bool grouped = false)
    {
      return Ask("load " + path + (grouped ? " grouped" : ""), "love_loaded", nullptr);
    }

    // Frames drawn untimed: the warm-up frame's, or the scene's.
    bool Warm(int frames) { return Ask("warm " + std::to_string(frames), "love_warmed", nullptr); }

    // `frames` frames timed: the loaded frames in turn, or the scene's.
    BlockResult Run(int frames)
    {
      BlockResult result;
      result.load = OneMinuteLoad();
      if (!Ask("run " + std::to_string(frames), "love_block", &result))
        result.ms = -1.0;
      return result;
    }

  private:
    // Sends one line and reads up to the answer starting with `answer`.
    bool Ask(const std::string &line, const char *answer, BlockResult *block)
    {
      if (!Running())
        return false;
      if (std::fprintf(m_in, "%s\n", line.c_str()) < 0 || std::fflush(m_in) != 0)
        return Gone();
      char text[512];
      const size_t length = std::strlen(answer);
      while (std::fgets(text, sizeof text, m_out))
      {
        ReplayedFrame replayed;
        if (std::strncmp(text, "love_error", 10) == 0)
          std::fprintf(stderr, "the LÖVE peer failed: %s", text + 11);
        else if (block && std::sscanf(text, "love_replayed %d %lf %lf", &replayed.index, &replayed.drawnPixels,
                                 &replayed.clearedPixels) == 3)
          block->replayed.push_back(replayed);
        else if (std::strncmp(text, answer, length) == 0 && (text[length] == ' ' || text[length] == '\n'))
        {
          if (block && std::sscanf(text + length, "%lf %d %lf %lf", &block->ms, &block->frames,
                                   &block->drawnPixels, &block->clearedPixels) != 4)
            return false;
          return true;
        }
      }
      return Gone();
    }

    bool Gone()
    {
      if (m_in)
        std::fclose(m_in);
      m_in = nullptr;
      return false;
    }

    pid_t m_pid = 0;
    std::FILE *m_in = nullptr, *m_out = nullptr;
  };
}
