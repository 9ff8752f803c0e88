// The order of a benchmark's two peer runs for one figure (bench/LovePeer.h):
// the second run finds the machine as the first left it, so the order must
// turn from one repetition to the next, and every run carries the load read
// just before it.
#include "RendererFixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../bench/FramePeer.h"

namespace RendererTest
{
  namespace
  {
    using BenchPeer::PeerHeap;

    // Sets an environment variable for the test's span, or unsets it.
    class ScopedVariable
    {
    public:
      ScopedVariable(const char *name, const char *value) : m_name(name)
      {
        if (const char *old = std::getenv(name))
          m_old = old, m_had = true;
        if (value)
          setenv(name, value, 1);
        else
          unsetenv(name);
      }
      ~ScopedVariable()
      {
        if (m_had)
          setenv(m_name.c_str(), m_old.c_str(), 1);
        else
          unsetenv(m_name.c_str());
      }
      ScopedVariable(const ScopedVariable &) = delete;
      ScopedVariable &operator=(const ScopedVariable &) = delete;

    private:
      std::string m_name, m_old;
      bool m_had = false;
    };

    struct OrderCase
    {
      int turn;
      const char *first;  // QUORVIK_BENCH_PEER_FIRST, null when unset
      PeerHeap runFirst;
    };
    const OrderCase kOrders[] = {
      {0, nullptr, PeerHeap::AsLoveUsersRunIt}, {1, nullptr, PeerHeap::OurSettings},
      {2, nullptr, PeerHeap::AsLoveUsersRunIt}, {3, nullptr, PeerHeap::OurSettings},
      {0, "ours", PeerHeap::OurSettings},       {1, "ours", PeerHeap::AsLoveUsersRunIt},
      {0, "users", PeerHeap::AsLoveUsersRunIt}, {1, "users", PeerHeap::OurSettings},
    };

    std::string Describe(const OrderCase &c)
    {
      return "turn " + std::to_string(c.turn) + ", QUORVIK_BENCH_PEER_FIRST=" + (c.first ? c.first : "(unset)");
    }

    // A stand-in `love` first on PATH: it notes the heap settings each run
    // was given, in the order the runs came, and reports a frame.
    class FakePeer
    {
    public:
      FakePeer()
        : m_dir(std::filesystem::temp_directory_path() / ("quorvik_peer_order_" + std::to_string(::getpid()))),
          m_path("PATH", std::getenv("PATH"))
      {
        std::filesystem::create_directories(m_dir);
        const std::filesystem::path love = m_dir / "love";
        std::ofstream(love) << "#!/bin/sh\n"
                               "echo \"${GLIBC_TUNABLES:-none}\" >> '"
                            << Log().string()
                            << "'\n"
                               "echo love_frames 0\n"
                               "echo love_ms_per_frame 1.5\n";
        std::filesystem::permissions(love, std::filesystem::perms::owner_all);
        const char *path = std::getenv("PATH");
        setenv("PATH", (m_dir.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
      }
      ~FakePeer() { std::filesystem::remove_all(m_dir); }

      std::filesystem::path Log() const { return m_dir / "runs.txt"; }

      // The heap each run was given, in the order they ran; then forgets them.
      std::vector<PeerHeap> Runs() const
      {
        std::vector<PeerHeap> runs;
        std::ifstream in(Log());
        std::string line;
        while (std::getline(in, line))
          runs.push_back(line == BenchPeer::OurHeapTunables() ? PeerHeap::OurSettings : PeerHeap::AsLoveUsersRunIt);
        std::filesystem::remove(Log());
        return runs;
      }

    private:
      std::filesystem::path m_dir;
      ScopedVariable m_path;
    };

    // A stand-in `love` for the served peers: it notes each run's heap
    // settings and rasteriser thread count as it starts, and each block it
    // is asked for with its heap, and answers the blocks as LÖVE does (a
    // block of N frames: 1.5 ms a frame, 100 pixels drawn and 200 cleared a
    // frame).
    class FakeServedPeer
    {
    public:
      FakeServedPeer()
        : m_dir(std::filesystem::temp_directory_path() / ("quorvik_served_peer_" + std::to_string(::getpid()))),
          m_path("PATH", std::getenv("PATH"))
      {
        std::filesystem::create_directories(m_dir);
        const std::filesystem::path love = m_dir / "love";
        std::ofstream(love) << "#!/bin/sh\n"
                               "log='"
                            << Log().string()
                            << "'\n"
                               "echo \"start ${GLIBC_TUNABLES:-none} ${LP_NUM_THREADS:-unset} $*\" >> \"$log\"\n"
                               "while read command n rest; do\n"
                               "  case $command in\n"
                               "    load) echo love_loaded 1 ;;\n"
                               "    warm) echo love_warmed ;;\n"
                               "    run) echo \"run ${GLIBC_TUNABLES:-none}\" >> \"$log\"\n"
                               "         echo love_block 1.5 $n $((100 * n)) $((200 * n)) ;;\n"
                               "  esac\n"
                               "done\n";
        std::filesystem::permissions(love, std::filesystem::perms::owner_all);
        const char *path = std::getenv("PATH");
        setenv("PATH", (m_dir.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
      }
      ~FakeServedPeer() { std::filesystem::remove_all(m_dir); }

      std::filesystem::path Log() const { return m_dir / "runs.txt"; }

      // The log's lines starting with `prefix`, that prefix taken off.
      std::vector<std::string> Lines(const std::string &prefix) const
      {
        std::vector<std::string> lines;
        std::ifstream in(Log());
        std::string line;
        while (std::getline(in, line))
          if (line.rfind(prefix, 0) == 0)
            lines.push_back(line.substr(prefix.size()));
        return lines;
      }

      // The heap of each block run, in the order they ran; then forgets
      // them.
      std::vector<PeerHeap> Runs()
      {
        std::vector<PeerHeap> runs;
        for (const std::string &tunables : Lines("run "))
          runs.push_back(tunables == BenchPeer::OurHeapTunables() ? PeerHeap::OurSettings : PeerHeap::AsLoveUsersRunIt);
        std::filesystem::remove(Log());
        return runs;
      }

    private:
      std::filesystem::path m_dir;
      ScopedVariable m_path;
    };

    class PeerOrder : public RendererSuite
    {
    };
  }

  // The served peers of a figure take each block in the order of the
  // block's turn, each with its own heap, and a block's answer is read as
  // the peer gave it: a still scene's fill a frame.
  TEST(ServedPeerTable, EachBlockRunsBothPeersInItsTurnsOrder)
  {
    for (const char *first : {static_cast<const char *>(nullptr), "ours"})
    {
      SCOPED_TRACE(std::string("QUORVIK_BENCH_PEER_FIRST=") + (first ? first : "(unset)"));
      ScopedVariable firstRun("QUORVIK_BENCH_PEER_FIRST", first);
      FakeServedPeer fake;
      BenchPeer::ServedPeers peers("sprites 10");
      peers.Warm(3);
      for (int block = 0; block < 4; ++block)
      {
        SCOPED_TRACE("block " + std::to_string(block));
        BenchPeer::SameWork work;
        work.frames = 1;
        work.ours = {100.0 / BenchPeer::kScreen, 200.0 / BenchPeer::kScreen};
        peers.Run(work, block, 5, true);
        const std::vector<PeerHeap> runs = fake.Runs();
        const auto order = BenchPeer::PeerOrder(block);
        ASSERT_EQ(runs.size(), 2u) << "both peers did not run the block";
        EXPECT_EQ(runs[0], order[0]);
        EXPECT_EQ(runs[1], order[1]);
        for (PeerHeap heap : BenchPeer::kPeerHeaps)
        {
          SCOPED_TRACE(BenchPeer::HeapName(heap));
          ASSERT_TRUE(work.Measured(heap));
          EXPECT_EQ(work.Peer(heap).place, heap == order[0] ? 1 : 2);
          EXPECT_DOUBLE_EQ(work.Peer(heap).ms, 1.5);
          EXPECT_GE(work.Peer(heap).load, 0.0);
          EXPECT_TRUE(work.Same(heap)) << "a frame's fill " << work.Peer(heap).fill.drawn * BenchPeer::kScreen
                                       << " drawn, ours 100";
        }
      }
    }
  }

  // Ours and both peers rasterise with the same thread count: the one the
  // environment gives, or the benchmarks' own when it gives none.
  TEST(ServedPeerTable, BothPeersAreGivenOurRasteriserThreads)
  {
    const struct
    {
      const char *given;  // LP_NUM_THREADS before, null when unset
      std::string used;
    } cases[] = {{nullptr, std::to_string(BenchPeer::kRasteriserThreads)},
                 {"", std::to_string(BenchPeer::kRasteriserThreads)},
                 {"3", "3"}};
    for (const auto &c : cases)
    {
      SCOPED_TRACE(std::string("LP_NUM_THREADS=") + (c.given ? c.given : "(unset)"));
      ScopedVariable threads("LP_NUM_THREADS", c.given);
      EXPECT_EQ(BenchPeer::SameRasteriserThreads(), c.used);
      const char *ours = std::getenv("LP_NUM_THREADS");
      ASSERT_NE(ours, nullptr) << "our own device would start a thread per core";
      EXPECT_EQ(std::string(ours), c.used);
      FakeServedPeer fake;
      {
        BenchPeer::ServedPeers peers("");
        peers.Warm(1);
      }
      std::vector<std::string> starts = fake.Lines("start ");
      std::vector<std::string> expected = {"none " + c.used + " bench/love blocks",
                                           BenchPeer::OurHeapTunables() + " " + c.used + " bench/love blocks"};
      std::sort(starts.begin(), starts.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(starts, expected);
    }
  }

  // The order itself, as every benchmark asks it.
  TEST(PeerOrderTable, TheOrderTurnsEachRepetitionFromTheFirstAsked)
  {
    for (const OrderCase &c : kOrders)
    {
      SCOPED_TRACE(Describe(c));
      ScopedVariable first("QUORVIK_BENCH_PEER_FIRST", c.first);
      const auto order = BenchPeer::PeerOrder(c.turn);
      EXPECT_EQ(order[0], c.runFirst);
      EXPECT_NE(order[1], order[0]) << "both runs with the same heap";
    }
  }

  // The frame benchmarks' route: Replay runs the peer in the turn's order,
  // and each run keeps its own place and load.
  TEST_F(PeerOrder, ReplayRunsThePeerInTheTurnsOrderEachWithItsLoad)
  {
    FakePeer peer;
    for (const OrderCase &c : kOrders)
    {
      SCOPED_TRACE(Describe(c));
      ScopedVariable first("QUORVIK_BENCH_PEER_FIRST", c.first);
      BenchPeer::FrameRecording recording(Renderer());
      const BenchPeer::SameWork work = recording.Replay("peer-order-test", c.turn);
      const std::vector<PeerHeap> runs = peer.Runs();
      ASSERT_EQ(runs.size(), 2u) << "the peer did not run twice";
      EXPECT_EQ(runs[0], c.runFirst);
      EXPECT_NE(runs[1], runs[0]);
      EXPECT_EQ(work.Peer(c.runFirst).place, 1);
      EXPECT_EQ(work.Peer(runs[1]).place, 2);
      for (PeerHeap heap : BenchPeer::kPeerHeaps)
      {
        EXPECT_TRUE(work.Measured(heap)) << BenchPeer::HeapName(heap);
        EXPECT_GE(work.Peer(heap).load, 0.0) << BenchPeer::HeapName(heap) << ": no load read before its run";
      }
    }
  }

  // The unlit sprite peer's route: each run reads the load before it starts.
  TEST_F(PeerOrder, EveryPeerRunReadsTheLoadBeforeIt)
  {
    FakePeer peer;
    for (PeerHeap heap : BenchPeer::kPeerHeaps)
    {
      SCOPED_TRACE(BenchPeer::HeapName(heap));
      const BenchPeer::LoveResult result = BenchPeer::LoveSprites(10, heap);
      EXPECT_DOUBLE_EQ(result.ms, 1.5);
      EXPECT_GE(result.load, 0.0);
      const std::vector<PeerHeap> runs = peer.Runs();
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_EQ(runs[0], heap);
    }
  }
}
