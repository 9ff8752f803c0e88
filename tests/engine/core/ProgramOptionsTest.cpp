// The command line as the program reads it: every option it knows sets what
// it names, and whatever else is given (a mistyped option, a value it cannot
// read, a word after an option that takes none) is named in one log line and
// left out, the rest read as if it were not there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ProgramOptions.h"
#include "engine/core/TestRun.h"
#include "support/TextCount.h"

using namespace Framework;

namespace
{
  struct Read
  {
    ProgramOptions m_options;
    TestOptions m_test;
    std::string m_log;
  };

  Read ReadCommandLine(std::vector<std::string> args)
  {
    args.insert(args.begin(), "quorvik");
    std::vector<char *> argv;
    for (std::string &arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    const TestOptions saved = GetTestOptions();
    Read read;
    testing::internal::CaptureStdout();
    read.m_options = ReadProgramOptions(static_cast<int>(args.size()), argv.data());
    read.m_log = testing::internal::GetCapturedStdout();
    read.m_test = GetTestOptions();
    GetTestOptions() = saved;
    return read;
  }

  std::string Flags(const ProgramOptions &o)
  {
    std::string flags;
    for (auto [set, name] : {std::pair{o.m_editor, "editor"}, {o.m_debug, "debug"}, {o.m_console, "console"},
                             {o.m_noVSync, "novsync"}, {o.m_arena, "arena"}, {o.m_testArena, "testarena"}})
      if (set)
        flags += flags.empty() ? name : std::string(" ") + name;
    return flags;
  }
}

TEST(ProgramOptions, AMistypedOptionOrABadValueIsNamedOnceAndTheRestIsRead)
{
  struct Case
  {
    std::vector<std::string> args;
    std::string line;  // the one line written; "" for none
    std::string flags;
    int fastForward = 0;
    std::string level = "";
  };
  const Case cases[] = {
    // Every option known, nothing said.
    {{"-editor", "-debug", "-console", "-novsync", "-arena", "-testarena"}, "",
     "editor debug console novsync arena testarena"},
    {{"-fastforward", "30", "-level", "Asteroid", "-editor"}, "", "editor", 30, "Asteroid"},
    // Mistyped: named with the option meant, its value left out with it.
    {{"-fastfoward", "30"}, "quorvik has no option -fastfoward (did you mean -fastforward?); it is left out, and its value \"30\" with it", ""},
    {{"-fastfoward", "30", "-editor"}, "quorvik has no option -fastfoward (did you mean -fastforward?); it is left out, and its value \"30\" with it", "editor"},
    {{"-fastfoward", "-30", "-novsync"}, "quorvik has no option -fastfoward (did you mean -fastforward?); it is left out, and its value \"-30\" with it", "novsync"},
    {{"-levle", "Asteroid", "-fastforward", "30"}, "quorvik has no option -levle (did you mean -level?); it is left out, and its value \"Asteroid\" with it", "", 30},
    {{"-Editor"}, "quorvik has no option -Editor (did you mean -editor?); it is left out", ""},
    {{"-NOVSYNC", "-debug"}, "quorvik has no option -NOVSYNC (did you mean -novsync?); it is left out", "debug"},
    {{"editor"}, "quorvik has no option editor (did you mean -editor?); it is left out", ""},
    {{"-testarna", "-arena"}, "quorvik has no option -testarna (did you mean -testarena?); it is left out", "arena"},
    // Nothing close: named alone. A following option is read as one.
    {{"-x", "-editor"}, "quorvik has no option -x; it is left out", "editor"},
    {{"-unknown", "-fastforward", "2"}, "quorvik has no option -unknown; it is left out", "", 2},
    {{""}, "quorvik has no option \"\"; it is left out", ""},
    {{"-fast\x1b[2Jforward"}, "quorvik has no option \"-fast\\x1b[2Jforward\"", ""},
    // A word after an option that takes no value.
    {{"-novsync", "1"}, "-novsync takes no value; \"1\" is left out", "novsync"},
    {{"-editor", "Asteroid"}, "-editor takes no value; \"Asteroid\" is left out", "editor"},
    // Values the option cannot read.
    {{"-fastforward", "3O", "-arena"}, "-fastforward takes 1 to 600 steps, not \"3O\"; it is left out", "arena"},
    {{"-fastforward", "0"}, "-fastforward takes 1 to 600 steps, not \"0\"; it is left out", ""},
    {{"-fastforward", "601"}, "-fastforward takes 1 to 600 steps, not \"601\"; it is left out", ""},
    {{"-grace", "soon"}, "-grace takes 1 to 3600 seconds, not \"soon\"; it is left out", ""},
    {{"-debug", "-fastforward"}, "-fastforward needs a value; it is left out", "debug"},
    {{"-level", ""}, "-level needs a value, not \"\"; it is left out", ""},
  };
  for (const Case &c : cases)
  {
    std::string shown;
    for (const std::string &arg : c.args)
      shown += " [" + arg + "]";
    const Read read = ReadCommandLine(c.args);
    EXPECT_EQ(Flags(read.m_options), c.flags) << shown;
    EXPECT_EQ(read.m_test.m_fastForward, c.fastForward) << shown;
    EXPECT_EQ(read.m_test.m_startLevel, c.level) << shown;
    if (c.line.empty())
      EXPECT_EQ(read.m_log, "") << shown;
    else
    {
      EXPECT_EQ(TestSupport::CountOf(read.m_log, "\n"), 1u) << shown << ": " << read.m_log;
      EXPECT_EQ(TestSupport::CountOf(read.m_log, c.line), 1u) << shown << ": " << read.m_log;
    }
  }
}
