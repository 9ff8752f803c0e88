#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/TestRun.h"
#include "engine/core/TestScript.h"
#include "platform/gpu/Screenshot.h"

using namespace Framework;

// Every well-formed line is taken; a line without a trigger, with a bad step
// count or an unknown command is left out (and logged), never run.
TEST(TestScript, TakesWellFormedLinesAndLeavesOutTheRest)
{
  struct Case
  {
    const char *line;
    int taken;
  };
  const Case cases[] = {
    {"at 0 pad attach", 1},
    {"at 120 key RETURN tap", 1},
    {"level Lobby 90 key F8 tap", 1},
    {"appear ResultsTV 30 report", 1},
    {"first LevelSlotMachine 300 screenshot slots", 1},
    {"at 5 watch A B C   # a comment", 1},
    {"# only a comment", 0},
    {"", 0},
    {"pad attach", 0},                  // no trigger
    {"at -1 quit", 0},                  // a step before the start
    {"at x quit", 0},                   // not a number
    {"level Lobby quit", 0},            // no step count
    {"at 10 jump", 0},                  // unknown command
    {"appear ResultsTV 30", 0},         // no command
  };
  for (const Case &c : cases)
  {
    TestScript script;
    EXPECT_EQ(script.Parse(c.line, "case"), c.taken) << c.line;
  }
  TestScript all;
  std::string text;
  int expected = 0;
  for (const Case &c : cases)
  {
    text += std::string(c.line) + "\r\n";
    expected += c.taken;
  }
  EXPECT_EQ(all.Parse(text, "all"), expected);
}

// Without an engine nothing is watched or entered, and the steps still count.
TEST(TestScript, CountsItsStepsWithoutAnEngine)
{
  TestScript script;
  script.Parse("at 0 log hello\nat 2 log again\n", "steps");
  for (int i = 0; i < 3; ++i)
  {
    script.BeforeStep();
    script.AfterStep();
  }
  EXPECT_EQ(script.Step(), 3);
  EXPECT_FALSE(script.WantsDraw());
}

// A screenshot is named, never placed: a name that holds a folder (or is
// one) is refused when the script is read, with the line that holds it.
TEST(TestScript, ScreenshotNamesArePlainFileNames)
{
  struct Case
  {
    const char *line;
    int taken;
  };
  const Case cases[] = {
    {"at 0 screenshot arena", 1},     {"at 0 screenshot round-2_end", 1}, {"at 0 screenshot ../outside", 0},
    {"at 0 screenshot a/b", 0},       {"at 0 screenshot /tmp/x", 0},      {"at 0 screenshot ..", 0},
    {"at 0 screenshot .", 0},         {"at 0 screenshot a\\b", 0},        {"at 0 screenshot", 0},
    {"at 0 screenshot two words", 0},
  };
  for (const Case &c : cases)
  {
    TestScript script;
    testing::internal::CaptureStdout();
    EXPECT_EQ(script.Parse(c.line, "names"), c.taken) << c.line;
    std::string log = testing::internal::GetCapturedStdout();
    if (c.taken == 0)
    {
      EXPECT_NE(log.find("names(1)"), std::string::npos) << c.line << "\n" << log;
    }
  }
}

// One picture is read back per drawn frame: a second screenshot in the same
// step is refused aloud instead of taking the first one's place.
TEST(TestScript, ASecondScreenshotInOneStepIsRefusedAloud)
{
  TestScript script;
  script.SetScreenshotFolder(testing::TempDir());
  script.Parse("at 0 screenshot first\nat 0 screenshot second\n", "twice");
  testing::internal::CaptureStdout();
  script.BeforeStep();
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Platform::ScreenshotPending());
  EXPECT_NE(log.find("screenshot second refused: first still waits for its picture"), std::string::npos) << log;
  Platform::RequestScreenshot("");
}

// Every command due at one step runs in that step, in order, and a script
// of a million of them gets through its step (it used to erase each from the
// middle of the queue, which never ends at this size).
TEST(TestScript, AMillionCommandsDueAtOnceRunInOneStep)
{
  std::string text;
  const int kCommands = 1000000;
  text.reserve(static_cast<size_t>(kCommands) * 16);
  for (int i = 0; i < kCommands; ++i)
    text += i == kCommands - 1 ? "at 0 log last\n" : "at 0 watch A\n";
  TestScript script;
  ASSERT_EQ(script.Parse(text, "million"), kCommands);
  testing::internal::CaptureStdout();
  script.BeforeStep();
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Script: step 0: last"), std::string::npos);
  script.AfterStep();
  EXPECT_EQ(script.Step(), 1);
}

// A script is read like every content file: a folder, a device or a file
// beyond the limit is refused with a line saying so, never read whole.
TEST(TestScript, AScriptThatIsNoFileIsRefusedAloud)
{
  namespace fs = std::filesystem;
  fs::path folder = fs::path(testing::TempDir()) / ("quorvik-script-" + std::to_string(getpid()));
  fs::create_directories(folder / "inside.script");
  {
    std::ofstream(folder / "huge.script") << "at 0 quit\n";
  }
  fs::resize_file(folder / "huge.script", 40u * 1024u * 1024u);
  struct Case
  {
    std::string path;
    const char *logged;
  };
  const Case cases[] = {
    {(folder / "inside.script").string(), "is a folder"},
    {"/dev/zero", "is a folder or another non-file"},
    {(folder / "huge.script").string(), "holds 41943040 bytes"},
    {(folder / "missing.script").string(), "cannot be read"},
  };
  for (const Case &c : cases)
  {
    TestScript script;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(script.Load(c.path)) << c.path;
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.path << "\n" << log;
  }
  fs::remove_all(folder);
}

// A quit that comes while a long script is read ends the reading there.
TEST(TestScript, AQuitWhileReadingStopsTheReading)
{
  g_EditorMode = false;
  Engine *engine = new Engine();
  engine->Quit();
  TestScript script;
  std::string text;
  for (int i = 0; i < 1000; ++i)
    text += "at 1 log line\n";
  EXPECT_EQ(script.Parse(text, "quitting"), 0);
  engine->Shutdown();
  delete engine;
}

// An option that needs a value takes no empty one: "-level \"\"" would
// otherwise start the title without a word.
TEST(TestOptions, AnEmptyValueIsRefusedAloud)
{
  for (const char *option : {"-level", "-inputscript", "-screenshots", "-fastforward"})
  {
    TestOptions saved = GetTestOptions();
    std::string name = option;
    std::string program = "quorvik";
    std::string empty;
    char *argv[] = {program.data(), name.data(), empty.data(), nullptr};
    int i = 1;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ReadTestOption(3, argv, i));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(i, 2);
    EXPECT_NE(log.find(name + " needs a value, not \"\"; it is left out"), std::string::npos) << log;
    EXPECT_EQ(GetTestOptions().m_startLevel, saved.m_startLevel);
    EXPECT_EQ(GetTestOptions().m_inputScript, saved.m_inputScript);
    EXPECT_EQ(GetTestOptions().m_screenshots, saved.m_screenshots);
    GetTestOptions() = saved;
  }
}
