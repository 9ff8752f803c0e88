// The start level of "-level NAME" is a level name like any other: a plain
// name. One that leads out of the levels folder is ignored with one line,
// and the program starts as it does without "-level".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/TestRun.h"
#include "systems/debug/Debug.h"
#include "systems/editor/EditorBar.h"
#include "systems/editor/TempContent.h"
#include "support/StatisticsAway.h"
#include "support/TextCount.h"

using namespace Framework;

namespace
{
  class StartLevel : public testing::Test
  {
  protected:
    void SetUp() override
    {
      m_savedOptions = GetTestOptions();
      g_WindowActive = true;
    }
    void TearDown() override
    {
      if (m_engine)
      {
        m_engine->Shutdown();
        delete m_engine;
      }
      g_EditorMode = false;
      g_DebugKeys = false;
      GetTestOptions() = m_savedOptions;
    }

    // The program's start-up with the command line given; what it logged.
    std::string Start(std::vector<std::string> args)
    {
      args.insert(args.begin(), "quorvik");
      std::vector<char *> argv;
      for (std::string &arg : args)
        argv.push_back(arg.data());
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      m_engine = CreateEngine(static_cast<int>(argv.size()), argv.data());
      TestSupport::SendStatisticsAway(*m_engine);
      ResetObjectBarTiling();
      InitializeEngine();
      std::string out = testing::internal::GetCapturedStdout();
      return out + testing::internal::GetCapturedStderr();
    }

    Testing::TempContent m_content;
    TestOptions m_savedOptions;
    Engine *m_engine = nullptr;
  };

}

TEST_F(StartLevel, ANameWithFoldersStartsTheGameAsWithoutIt)
{
  struct Case
  {
    std::vector<std::string> args;
    // The level the start asks for; empty for none.
    std::string level;
  };
  const Case cases[] = {
      {{"-level", "../../../../elsewhere/evil"}, "Intro"},
      {{"-level", "../levels/Asteroid"}, "Intro"},
      {{"-level", "/Asteroid"}, "Intro"},
      {{"-editor", "-level", "../levels/Asteroid"}, ""},
  };
  for (const Case &c : cases)
  {
    std::string log = Start(c.args);
    EXPECT_EQ(m_engine->m_levelName, c.level) << c.args.back();
    EXPECT_EQ(m_engine->m_levelChange, !c.level.empty()) << c.args.back();
    EXPECT_EQ(TestSupport::CountOf(log, "-level is ignored: " + ContentNameRefusal(c.args.back())), 1u) << log;
    EXPECT_EQ(TestSupport::CountOf(log, "it holds '/', a folder separator"), 1u) << log;
    TearDown();
    m_engine = nullptr;
  }
  // A plain name is the level to start in, when its file is there.
  std::ofstream("content/data/levels/Asteroid.level", std::ios::binary) << "AsteroidSpace\r\n";
  Start({"-level", "Asteroid"});
  EXPECT_EQ(m_engine->m_levelName, "Asteroid");
}

// Dots inside a name are a plain file's: a level saved as "v1..2" is the
// start level "-level v1..2" opens, in the game and in the editor.
TEST_F(StartLevel, ANameWithDotsInsideIsTheStartLevel)
{
  std::ofstream("content/data/levels/v1..2.level", std::ios::binary) << "Wave..2\r\n";
  std::ofstream("content/data/spaces/Wave..2.space", std::ios::binary) << "Wave..2\r\n";
  for (bool editor : {false, true})
  {
    std::vector<std::string> args = {"-level", "v1..2"};
    if (editor)
      args.insert(args.begin(), "-editor");
    std::string log = Start(args);
    EXPECT_EQ(m_engine->m_levelName, "v1..2") << log;
    EXPECT_EQ(TestSupport::CountOf(log, "-level is ignored"), 0u) << log;
    // Another test's window on the same display may have taken the focus
    // since the start, and a frame of an inactive window does nothing.
    g_WindowActive = true;
    testing::internal::CaptureStdout();
    m_engine->Update();
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(m_engine->m_currentLevel, "v1..2") << log;
    EXPECT_NE(m_engine->GetSpace("Wave..2"), nullptr) << log;
    TearDown();
    m_engine = nullptr;
  }
}

// A plain name without a level file starts as without "-level" too.
TEST_F(StartLevel, ANameWithoutALevelFileStartsTheGameAsWithoutIt)
{
  std::filesystem::create_directories("content/data/levels/Folder.level");
  // Each with what kept it from being read.
  const std::pair<std::string, std::string> levels[] = {
    {"NoSuchLevel", "there is no level file content/data/levels/NoSuchLevel.level"},
    {"Asteroid.level", "there is no level file content/data/levels/Asteroid.level.level"},
    {"Folder", "content/data/levels/Folder.level is a folder or another non-file, not a level file"},
    {std::string(CONTENT_NAME_LIMIT, 'a'), "there is no level file \"content/data/levels/aaaa"},
  };
  for (const auto &[level, why] : levels)
  {
    for (bool editor : {false, true})
    {
      std::vector<std::string> args = {"-level", level};
      if (editor)
        args.insert(args.begin(), "-editor");
      std::string log = Start(args);
      EXPECT_EQ(m_engine->m_levelName, editor ? "" : "Intro") << level.substr(0, 40);
      EXPECT_EQ(m_engine->m_levelChange, !editor) << level.substr(0, 40);
      EXPECT_EQ(TestSupport::CountOf(log, "-level is ignored: " + why), 1u) << log.substr(0, 2000);
      EXPECT_EQ(TestSupport::CountOf(log, "-level is ignored"), 1u) << log.substr(0, 2000);
      TearDown();
      m_engine = nullptr;
    }
  }
}

// A start level's name is the command line's text: whatever bytes it holds,
// the log shows them quoted, on the lines they belong to. Control bytes
// make no file's name, so each is refused as no plain name.
TEST_F(StartLevel, ANameWithControlBytesIsQuotedInTheLog)
{
  struct Case
  {
    const char *name;
    const char *logged;
  };
  const Case cases[] = {
    {"\x1b[2J\x1b[31mX", "\\x1b[2J\\x1b[31mX\""},
    {"Asteroid\n[ERROR]    forged", "\"Asteroid\\n[ERROR]    forged\""},
    {"Asteroid\n12:00:00 [ERROR]    forged", "\"Asteroid\\n12:00:00 [ERROR]    forged\""},
  };
  for (const Case &c : cases)
  {
    std::string log = Start({"-level", c.name});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    m_engine->Update();
    log += testing::internal::GetCapturedStdout();
    log += testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
    EXPECT_EQ(log.find("\n[ERROR]    forged"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n12:00:00 [ERROR]    forged"), std::string::npos) << log;
    EXPECT_EQ(TestSupport::CountOf(log, c.logged), 1u) << log;
    EXPECT_EQ(TestSupport::CountOf(log, "-level is ignored: the name "), 1u) << log;
    EXPECT_EQ(TestSupport::CountOf(log, "can't be used as a file name: it holds a control character"), 1u) << log;
    TearDown();
    m_engine = nullptr;
  }
}
