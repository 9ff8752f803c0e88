#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/TestRun.h"
#include "engine/core/TestScript.h"
#include "modules/meta/Handle.h"
#include "platform/gpu/Screenshot.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"
#include "support/TextCount.h"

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
    {"nth 2 roundUp_text 360 quit", 1},
    {"at 5 watch A B C   # a comment", 1},
    {"# only a comment", 0},
    {"", 0},
    {"pad attach", 0},                  // no trigger
    {"at -1 quit", 0},                  // a step before the start
    {"at x quit", 0},                   // not a number
    {"level Lobby quit", 0},            // no step count
    {"at 10 jump", 0},                  // unknown command
    {"appear ResultsTV 30", 0},         // no command
    {"nth 0 ResultsTV 30 quit", 0},     // no appearance before the first
    {"nth ResultsTV 30 quit", 0},       // no count
    {"nth 2 ResultsTV quit", 0},        // no step count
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

// What a script asks to log is its own text: plain words show as they are,
// anything else (escape bytes, a line's worth of megabytes) is quoted and
// cut, so it is one short line of the log.
TEST(TestScript, LogTextIsOneShortLine)
{
  struct Case
  {
    std::string words;
    std::string logged;
  };
  const Case cases[] = {
    {"checkpoint one", "Script: step 0: checkpoint one\n"},
    {"\x1b[2J\x1b[31mX", "Script: step 0: \"\\x1b[2J\\x1b[31mX\"\n"},
    {std::string(1u << 20, 'y'), "Script: step 0: \"" + std::string(200, 'y') + "...\" (1048576 bytes)\n"},
  };
  for (const Case &c : cases)
  {
    TestScript script;
    ASSERT_EQ(script.Parse("at 0 log " + c.words + "\n", "logged"), 1);
    testing::internal::CaptureStdout();
    script.BeforeStep();
    std::string log = testing::internal::GetCapturedStdout();
    const std::size_t at = log.find("Script: step 0: ");
    ASSERT_NE(at, std::string::npos) << log.substr(0, 300);
    EXPECT_EQ(log.substr(at), c.logged);
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
  }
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

// A step looks only at the commands due in it, however many wait for later
// steps (it used to move every waiting command at every step, so a script of
// a million far-off commands made each step cost all of them). Commands due
// at one step still run in the order they were scheduled in.
TEST(TestScript, AStepLooksOnlyAtWhatIsDue)
{
  const int kWaiting = 200000;
  std::string text = "at 3 log one\n";
  text.reserve(static_cast<size_t>(kWaiting) * 20);
  for (int i = 0; i < kWaiting; ++i)
  {
    text += "at 999999 log x\n";
    if (i == kWaiting / 2)
      text += "at 3 log two\nat 0 log zero\n";
  }
  text += "at 3 log three\n";
  TestScript script;
  ASSERT_EQ(script.Parse(text, "far"), kWaiting + 4);
  std::size_t looked = 0;
  testing::internal::CaptureStdout();
  for (int step = 0; step < 6; ++step)
  {
    script.BeforeStep();
    looked += script.LookedAt();
    script.AfterStep();
  }
  std::string log = testing::internal::GetCapturedStdout();
  // Four ran, and each step saw at most one command that was not due.
  EXPECT_LE(looked, 4u + 6u);
  const size_t zero = log.find("step 0: zero");
  const size_t one = log.find("step 3: one");
  const size_t two = log.find("step 3: two");
  const size_t three = log.find("step 3: three");
  ASSERT_NE(zero, std::string::npos) << log;
  ASSERT_NE(three, std::string::npos) << log;
  EXPECT_LT(zero, one);
  EXPECT_LT(one, two);
  EXPECT_LT(two, three);
  EXPECT_EQ(log.find("step 3: x"), std::string::npos);
}

// Bad lines are logged in full the first few times, each with a short quote
// of plain text whatever the line held; the rest are counted in one line.
TEST(TestScript, BadLinesAreReportedAFewTimesThenCounted)
{
  struct Case
  {
    const char *label;
    std::string text;
    int bad;
  };
  std::string bytes;
  for (int i = 0; i < 20000; ++i)
    bytes += static_cast<char>((i * 131 + 7) % 256);
  const Case cases[] = {
    {"manyShortLines", [] {
       std::string t;
       for (int i = 0; i < 20000; ++i)
         t += "x\n";
       return t;
     }(), 20000},
    {"oneHugeLine", std::string(1 << 20, 'y'), 1},
    {"rawBytes", bytes, -1},
    {"hugeCommand", "at 1 " + std::string(1 << 20, 'z') + "\n", 1},
    {"hugeScreenshotName", "at 1 screenshot a/" + std::string(1 << 20, 'w') + "\n", 1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    TestScript script;
    testing::internal::CaptureStdout();
    script.Parse(c.text, "bad");
    std::string log = testing::internal::GetCapturedStdout();
    int lines = 0;
    size_t longest = 0;
    for (size_t begin = 0, end; (end = log.find('\n', begin)) != std::string::npos; begin = end + 1)
    {
      ++lines;
      longest = std::max(longest, end - begin);
    }
    const int shown = c.bad < 0 ? RepeatReport::s_defaultShown : std::min(c.bad, RepeatReport::s_defaultShown);
    EXPECT_LE(lines, shown + 1) << log;
    EXPECT_LT(longest, 400u) << log;
    for (char ch : log)
    {
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_TRUE(ch == '\n' || (byte >= 0x20 && byte < 0x7f)) << "byte " << int(byte) << " in\n" << log;
    }
    if (c.bad > shown)
    {
      EXPECT_NE(log.find("Script bad: lines left out: " + std::to_string(c.bad - shown) + " more of these were not logged"),
                std::string::npos)
        << log;
    }
    if (c.bad == 1)
    {
      EXPECT_NE(log.find("...\" (10485"), std::string::npos) << log;
    }
  }
}

// A command that is well formed but cannot run is logged in full the first
// few times; the count of the rest comes when the script ends.
TEST(TestScript, CommandsThatCannotRunAreReportedAFewTimesThenCounted)
{
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "at 0 key Q sideways\n";
  testing::internal::CaptureStdout();
  {
    TestScript script;
    ASSERT_EQ(script.Parse(text, "stuck"), 3000);
    script.BeforeStep();
    script.AfterStep();
  }
  std::string log = testing::internal::GetCapturedStdout();
  int cannot = 0;
  for (size_t at = log.find("cannot run \"key Q sideways\""); at != std::string::npos;
       at = log.find("cannot run \"key Q sideways\"", at + 1))
    ++cannot;
  EXPECT_EQ(cannot, RepeatReport::s_defaultShown);
  EXPECT_NE(log.find("Script stuck: commands that could not run: " + std::to_string(3000 - RepeatReport::s_defaultShown) +
                     " more of these were not logged"),
            std::string::npos)
    << log.substr(0, 2000);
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

namespace
{
  // A bare engine with one space, where objects are made under archetype
  // names and a script is stepped by hand: what the appearance rules see.
  struct AppearanceRun
  {
    AppearanceRun()
    {
      g_EditorMode = false;
      m_engine = new Engine();
      m_space = m_engine->CreateSpace("script");
    }
    ~AppearanceRun()
    {
      m_engine->Shutdown();
      delete m_engine;
    }

    // Returns the handle of an object of the archetype, alive from the next scan.
    Handle Make(const char *archetype)
    {
      GameObject *object = m_space->CreateEmptyObject();
      object->m_archetype = archetype;
      return object->m_self;
    }
    void Gone(Handle handle)
    {
      if (GameObject *object = m_space->GetObject(handle))
        object->Destroy();
    }
    void Steps(int count)
    {
      for (int i = 0; i < count; ++i)
      {
        m_script.BeforeStep();
        m_script.AfterStep();
      }
    }

    Engine *m_engine = nullptr;
    GameSpace *m_space = nullptr;
    TestScript m_script;
  };
}

// "forget" ends the input meant for objects of one archetype: their
// appear and first rules never fire again, and what an appearance scheduled
// that has not run yet is dropped. Another archetype's rules and a timed
// rule go on.
TEST(TestScript, ForgetEndsWhatAnArchetypesAppearancesScheduled)
{
  AppearanceRun run;
  ASSERT_NE(run.m_space, nullptr);
  ASSERT_EQ(run.m_script.Parse("appear Robot 3 log robot entry\n"
                               "first Robot 4 log first robot\n"
                               "first Marker 0 forget Robot\n"
                               "appear Other 0 log other entry\n"
                               "at 30 log timed\n",
                               "forget"),
            5);

  testing::internal::CaptureStdout();
  Handle robot = run.Make("Robot");
  run.Steps(6);
  run.Gone(robot);
  run.Steps(1);
  // A second robot: its entry is due 3 steps on, but the marker comes first.
  robot = run.Make("Robot");
  run.Steps(1);
  run.Make("Marker");
  run.Steps(6);
  run.Gone(robot);
  run.Steps(1);
  robot = run.Make("Robot");
  run.Make("Other");
  run.Steps(30);
  std::string log = testing::internal::GetCapturedStdout();

  EXPECT_EQ(TestSupport::CountOf(log, "robot entry"), 1u) << log;
  EXPECT_EQ(TestSupport::CountOf(log, "first robot"), 1u) << log;
  EXPECT_EQ(TestSupport::CountOf(log, "other entry"), 1u) << log;
  EXPECT_EQ(TestSupport::CountOf(log, "step 30: timed"), 1u) << log;
  EXPECT_EQ(TestSupport::CountOf(log, "cannot run"), 0u) << log;
}

namespace
{
  // The steps at which the script logged "Script: step S: <what>", in order.
  std::vector<int> StepsLogged(const std::string &log, const std::string &what)
  {
    std::vector<int> steps;
    const std::string mark = "Script: step ";
    for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
    {
      const std::size_t begin = at + mark.size();
      const std::size_t end = std::min(log.find('\n', begin), log.size());
      const std::string line = log.substr(begin, end - begin);
      std::size_t digits = 0;
      while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits])))
        ++digits;
      if (digits > 0 && line.substr(digits) == ": " + what)
        steps.push_back(std::stoi(line.substr(0, digits)));
    }
    return steps;
  }
}

// An nth rule fires on that appearance of its archetype only, counted from
// the start of the run like first's, and N steps after it: an appearance
// seen at the end of step S is acted on from step S + 1. forget ends it like
// the others. Each line is checked at its step, not only counted: an nth
// firing one appearance late logs the same counts, each line one board
// later, since the marker's forget then never comes and the fourth board
// fires the third board's line.
TEST(TestScript, NthFiresOnThatAppearanceOnly)
{
  AppearanceRun run;
  ASSERT_NE(run.m_space, nullptr);
  ASSERT_EQ(run.m_script.Parse("nth 2 Board 1 log second board\n"
                               "nth 3 Board 0 log third board\n"
                               "nth 1 Board 0 log first board\n"
                               "nth 4 Board 0 log fourth board\n"
                               "nth 2 Marker 0 forget Board\n",
                               "nth"),
            5);
  // Each object stays 3 steps and is gone 3 steps before the next one; the
  // step at which each is made, by archetype.
  std::map<std::string, std::vector<int>> made;
  auto show = [&](const char *archetype) {
    made[archetype].push_back(run.m_script.Step());
    const Handle object = run.Make(archetype);
    run.Steps(3);
    run.Gone(object);
    run.Steps(3);
  };
  testing::internal::CaptureStdout();
  show("Board");
  show("Board");
  show("Board");
  show("Marker");
  show("Marker");  // forgets the board's rules before its fourth appearance
  show("Board");
  run.Steps(6);
  std::string log = testing::internal::GetCapturedStdout();

  // Each object is seen in the step it is made in.
  const std::vector<int> &boards = made["Board"];
  const std::vector<int> &markers = made["Marker"];
  ASSERT_EQ(boards.size(), 4u);
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(StepsLogged(log, "Board appeared in script"), boards) << log;
  EXPECT_EQ(StepsLogged(log, "Marker appeared in script"), markers) << log;

  // nth K ARCHETYPE N: once, at the K-th appearance's step + 1 + N.
  EXPECT_EQ(StepsLogged(log, "first board"), std::vector<int>{boards[0] + 1}) << log;
  EXPECT_EQ(StepsLogged(log, "second board"), std::vector<int>{boards[1] + 1 + 1}) << log;
  EXPECT_EQ(StepsLogged(log, "third board"), std::vector<int>{boards[2] + 1}) << log;
  // The second marker's forget comes before the fourth board, which fires nothing.
  EXPECT_LT(markers[1] + 1, boards[3]);
  EXPECT_EQ(TestSupport::CountOf(log, "fourth board"), 0u) << log;
  EXPECT_EQ(TestSupport::CountOf(log, "cannot run"), 0u) << log;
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
