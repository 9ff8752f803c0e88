// The start level of "-level NAME" is a level name like any other: a plain
// name. One that leads out of the levels folder is ignored with one line,
// and the program starts as it does without "-level".
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/TestRun.h"
#include "systems/debug/Debug.h"
#include "systems/editor/EditorBar.h"
#include "systems/editor/TempContent.h"
#include "support/StatisticsAway.h"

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

  std::size_t Count(const std::string &text, const std::string &what)
  {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
      ++count;
    return count;
  }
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
    EXPECT_EQ(Count(log, "-level \"" + c.args.back() + "\" is ignored"), 1u) << log;
    TearDown();
    m_engine = nullptr;
  }
  // A plain name is the level to start in, when its file is there.
  std::ofstream("content/data/levels/Asteroid.level", std::ios::binary) << "AsteroidSpace\r\n";
  Start({"-level", "Asteroid"});
  EXPECT_EQ(m_engine->m_levelName, "Asteroid");
}

// A plain name without a level file starts as without "-level" too.
TEST_F(StartLevel, ANameWithoutALevelFileStartsTheGameAsWithoutIt)
{
  const std::string levels[] = {"NoSuchLevel", "Asteroid.level", std::string(CONTENT_NAME_LIMIT, 'a')};
  for (const std::string &level : levels)
  {
    for (bool editor : {false, true})
    {
      std::vector<std::string> args = {"-level", level};
      if (editor)
        args.insert(args.begin(), "-editor");
      std::string log = Start(args);
      EXPECT_EQ(m_engine->m_levelName, editor ? "" : "Intro") << level.substr(0, 40);
      EXPECT_EQ(m_engine->m_levelChange, !editor) << level.substr(0, 40);
      EXPECT_EQ(Count(log, "-level \"" + level.substr(0, 20)), 1u) << log.substr(0, 2000);
      EXPECT_EQ(Count(log, "is ignored: no level file of that name can be read"), 1u) << log.substr(0, 2000);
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
    EXPECT_EQ(Count(log, c.logged), 1u) << log;
    EXPECT_EQ(Count(log, "is ignored: a level is named by a plain name"), 1u) << log;
    TearDown();
    m_engine = nullptr;
  }
}
