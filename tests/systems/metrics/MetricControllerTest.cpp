#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "systems/metrics/MetricController.h"
#include "systems/metrics/MetricsData.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

using namespace Framework;

namespace
{
  class Metrics : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      m_root = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("metrics-%%%%%%%%");
      boost::filesystem::create_directories(m_root);
    }
    void TearDown() override { boost::filesystem::remove_all(m_root); }

    // A controller whose file goes under the temporary folder at a fixed time.
    std::unique_ptr<MetricController> Make()
    {
      auto metrics = std::make_unique<MetricController>();
      metrics->m_root = m_root.string();
      metrics->m_clock = [] {
        std::tm t{};
        t.tm_mday = 5;
        t.tm_mon = 2;
        t.tm_year = 126;
        t.tm_hour = 14;
        t.tm_min = 7;
        t.tm_sec = 9;
        return t;
      };
      metrics->Initialize();
      return metrics;
    }

    std::string Read(const std::string &name)
    {
      std::ifstream in((m_root / name).string(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      return text.str();
    }

    static void Send(MetricController &metrics, int player, int kind, int a = 0, int b = 0)
    {
      MetricsData data;
      data.player = player;
      data.kind = kind;
      data.a = a;
      data.b = b;
      MetricsMessage message(&data);
      metrics.ReceiveMessage(&message);
    }

    boost::filesystem::path m_root;
  };
}

TEST_F(Metrics, AKnownRunWritesItsTextIntoANewMetricsFolder)
{
  {
    auto metrics = Make();
    EXPECT_EQ(metrics->GetName(), "VantorMetrics");
    for (int i = 0; i < 600; ++i)
      metrics->Update(0.0167f);
    Send(*metrics, 1, MetricsData::KIND_KILL);
    Send(*metrics, 1, MetricsData::KIND_KILL);
    Send(*metrics, 2, MetricsData::KIND_DEATH);
    Send(*metrics, 0, MetricsData::KIND_PICKUP, 0, 1);
    Send(*metrics, 3, MetricsData::KIND_PICKUP, 0, 2);
    // Pistol and missile pickups are counted but not written.
    Send(*metrics, 3, MetricsData::KIND_PICKUP, 0, 4);
    EXPECT_NEAR(metrics->m_totalTime, 10.02, 0.001);
  }
  std::string expected = "Total Round Time: 10.02\r\n";
  const int kills[4] = {0, 2, 0, 0}, deaths[4] = {0, 0, 1, 0}, autos[4] = {1, 0, 0, 0}, shotguns[4] = {0, 0, 0, 1};
  for (int i = 0; i < 4; ++i)
    expected += "********************************\r\nPlayer " + std::to_string(i + 1) + "\r\nKills: " +
                std::to_string(kills[i]) + "\r\nDeaths: " + std::to_string(deaths[i]) +
                "\r\nAuto-Gun pickups: " + std::to_string(autos[i]) +
                "\r\nShotgun pickups: " + std::to_string(shotguns[i]) + "\r\n";
  EXPECT_EQ(Read("metrics/05_03_2026_02_07_09.txt"), expected);
}

// An hour of frames at the fixed step: the total neither drifts nor loses its
// last second, and it is written with six significant digits.
TEST_F(Metrics, AnHourOfFramesAddsUpToAnHour)
{
  {
    auto metrics = Make();
    for (int i = 0; i < 60 * 60 * 60; ++i)
      metrics->Update(1.0f / 60.0f);
    EXPECT_NEAR(metrics->m_totalTime, 3600.0, 0.01);
    metrics->Update(1.0f);
    EXPECT_NEAR(metrics->m_totalTime, 3601.0, 0.01);
  }
  std::string text = Read("metrics/05_03_2026_02_07_09.txt");
  EXPECT_EQ(text.rfind("Total Round Time: 3601\r\n", 0), 0u) << text;
}

TEST_F(Metrics, TwoRunsInOneSecondAppendToOneFile)
{
  Make().reset();
  Make().reset();
  std::string text = Read("metrics/05_03_2026_02_07_09.txt");
  std::size_t lines = 0;
  for (char c : text)
    lines += c == '\n';
  EXPECT_EQ(lines, 2u * (1 + 4 * 6));
}

TEST_F(Metrics, RecordsOutsideTheirTablesTouchNothing)
{
  auto metrics = Make();
  struct Case
  {
    int player, kind, a, b;
  };
  const Case cases[] = {
      {-1, MetricsData::KIND_KILL, 15, 0},    // a death without a killer
      {4, MetricsData::KIND_DEATH, 0, 0},     // past the fourth player
      {0, MetricsData::KIND_PICKUP, 0, 9},    // not a weapon kind
      {0, MetricsData::KIND_PICKUP, 0, -1},
      {1, MetricsData::KIND_BUTTON, 15, 0},   // no button
      {1, MetricsData::KIND_BUTTON, -2, 0},
      {2, 42, 0, 0},                          // no such kind
  };
  for (const Case &c : cases)
    Send(*metrics, c.player, c.kind, c.a, c.b);
  MetricController fresh;
  EXPECT_EQ(std::memcmp(metrics->m_kills, fresh.m_kills, sizeof(fresh.m_kills)), 0);
  EXPECT_EQ(std::memcmp(metrics->m_deaths, fresh.m_deaths, sizeof(fresh.m_deaths)), 0);
  EXPECT_EQ(std::memcmp(metrics->m_pickups, fresh.m_pickups, sizeof(fresh.m_pickups)), 0);
  EXPECT_EQ(std::memcmp(metrics->m_buttonPresses, fresh.m_buttonPresses, sizeof(fresh.m_buttonPresses)), 0);
  fresh.m_root = m_root.string();
  // The low byte names the player: 0x103 is player 3.
  Send(*metrics, 0x103, MetricsData::KIND_KILL);
  EXPECT_EQ(metrics->m_kills[3], 1);
  Send(*metrics, 1, MetricsData::KIND_BUTTON, 13);
  EXPECT_EQ(metrics->m_buttonPresses[1][13], 1);
  Send(*metrics, 2, MetricsData::KIND_TALLY_ALL);
  EXPECT_EQ(metrics->m_tallies[2][0] + metrics->m_tallies[2][1] + metrics->m_tallies[2][2], 3);
  Send(*metrics, -3, MetricsData::KIND_MARK_PLAYER);
  EXPECT_EQ(metrics->m_markPlayer, -3);
}

TEST_F(Metrics, AFileThatCannotBeOpenedIsReported)
{
  auto metrics = Make();
  // "metrics" is a plain file here, so no folder can be made under it.
  std::ofstream((m_root / "metrics").string()) << "x";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(metrics->WriteFile());
  std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("statistics file"), std::string::npos) << log;
  boost::filesystem::remove(m_root / "metrics");
}

// The stamped name is the program's own, but what stands under it may not
// be: a link planted there (to a file outside, or to nothing yet) is never
// followed, nor is a pipe written into; one line says why nothing was
// written, and what the link names is left as it was.
TEST_F(Metrics, ALinkOrPipeUnderTheFileNameIsNotWrittenThrough)
{
  namespace fs = boost::filesystem;
  const fs::path outside = m_root / "outside";
  fs::create_directories(outside);
  fs::create_directories(m_root / "metrics");
  const fs::path file = m_root / "metrics/05_03_2026_02_07_09.txt";
  int reader = -1;
  struct Case
  {
    const char *name;
    std::function<void()> plant;
    const char *reason;
  };
  const Case cases[] = {
    {"a link to a file outside",
     [&] {
       std::ofstream((outside / "kept.txt").string(), std::ios::binary) << "kept";
       fs::create_symlink(outside / "kept.txt", file);
     },
     "it is a link"},
    {"a link to nothing", [&] { fs::create_symlink(outside / "none.txt", file); }, "it is a link"},
    // With a reader, so an open that waits for one does not wait.
    {"a pipe",
     [&] {
       ASSERT_EQ(::mkfifo(file.string().c_str(), 0600), 0);
       reader = ::open(file.string().c_str(), O_RDONLY | O_NONBLOCK);
       ASSERT_GE(reader, 0);
     },
     "not a plain file"},
  };
  for (const Case &c : cases)
  {
    fs::remove(file);
    c.plant();
    auto metrics = Make();
    metrics->m_kills[1] = 3;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool written = metrics->WriteFile();
    std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_FALSE(written) << c.name;
    std::size_t lines = 0;
    for (char ch : log)
      lines += ch == '\n';
    EXPECT_EQ(lines, 1u) << c.name << "\n" << log;
    EXPECT_NE(log.find("Could not open the statistics file"), std::string::npos) << c.name << "\n" << log;
    EXPECT_NE(log.find(c.reason), std::string::npos) << c.name << "\n" << log;
    // Its own write at the end goes where nothing was planted.
    metrics->m_root = (m_root / "elsewhere").string();
  }
  char piped[256];
  EXPECT_LE(::read(reader, piped, sizeof(piped)), 0) << "the statistics went into the pipe";
  ::close(reader);
  EXPECT_EQ(Read("outside/kept.txt"), "kept");
  EXPECT_FALSE(fs::exists(outside / "none.txt"));
  fs::remove(file);
}

TEST_F(Metrics, TheEngineBroadcastReachesTheController)
{
  Engine engine;
  auto *metrics = new MetricController();
  metrics->m_root = m_root.string();
  engine.AddSystem(metrics);
  MetricsData data;
  data.player = 2;
  data.kind = MetricsData::KIND_KILL;
  SendMetric(data);
  EXPECT_EQ(metrics->m_kills[2], 1);
  engine.Shutdown();
}
