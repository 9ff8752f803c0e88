#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/GameRun.h"
#include "e2e/Pictures.h"

using namespace Framework::EndToEnd;

// The editor opened on the arena level: its bars over the level, in a window.
TEST(EndToEnd, TheEditorShowsTheArenaUnderItsBars)
{
  GameFolder folder("editor");
  std::filesystem::path script = folder.Path("editor.script");
  {
    std::ofstream out(script);
    out << "at 120 screenshot editor\n";
  }
  GameRun run = RunGame(folder, {"-editor", "-console", "-novsync", "-level", "Asteroid", "-inputscript",
                                 script.string(), "-screenshots", "screenshots"},
                        [](const std::string &log) { return log.find("screenshot editor saved") != std::string::npos; },
                        std::chrono::seconds(600));
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.reached) << run.log;
  ASSERT_TRUE(run.exited) << run.log;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.log;
  std::vector<std::string> faults = FaultLines(run.log);
  EXPECT_TRUE(faults.empty()) << faults.front();
  std::string verdict = CheckAgainstReference(folder.Path("screenshots/editor.png"), "editor");
  EXPECT_TRUE(verdict.empty()) << verdict;
}

namespace
{
  // The steps at which the log says the level was entered, in order.
  std::vector<int> StepsEntering(const std::string &log, const std::string &level)
  {
    std::vector<int> steps;
    const std::regex entered("Script: step ([0-9]+): level " + level + " entered");
    for (std::sregex_iterator it(log.begin(), log.end(), entered), end; it != end; ++it)
      steps.push_back(std::stoi((*it)[1].str()));
    return steps;
  }
}

// While the editor edits the title level, the title's script hears Enter, a
// pad's Start and A every frame, and keeps the level: its spaces stay open
// until F5 plays them (each is written as a snapshot then). In play-in-editor
// the same presses lead on to the lobby, as in the game, and the edited title
// comes back when the play ends.
TEST(EndToEnd, TheEditorKeepsTheTitleOpenOnEnterAndStartUntilItPlays)
{
  GameFolder folder("editor-enter");
  std::filesystem::path script = folder.Path("enter.script");
  {
    std::ofstream out(script);
    out << "at 60 pad attach\n"
           "at 120 key RETURN tap\n"
           "at 130 pad tap START\n"
           "at 140 pad tap A\n"
           "at 200 log editing presses done\n"
           "at 210 key F5 tap\n"
           "at 330 key RETURN tap\n"
           "at 400 key F5 tap\n"
           "at 500 key F5 tap\n"
           "at 620 pad tap START\n"
           "at 700 quit\n";
  }
  GameRun run = RunGame(folder, {"-editor", "-console", "-novsync", "-level", "Intro", "-inputscript", script.string()},
                        [](const std::string &log) { return log.find("step 700: quit") != std::string::npos; },
                        std::chrono::seconds(900));
  ASSERT_TRUE(run.started);
  ASSERT_NE(run.log.find("step 700: quit"), std::string::npos) << run.log;
  const std::size_t edited = run.log.find("editing presses done");
  ASSERT_NE(edited, std::string::npos) << run.log;
  const std::string editing = run.log.substr(0, edited);
  EXPECT_EQ(StepsEntering(editing, "Intro").size(), 1u) << editing;
  EXPECT_EQ(StepsEntering(editing, "Lobby"), std::vector<int>{}) << editing;
  EXPECT_EQ(editing.find("Prepping PIE mode."), std::string::npos) << editing;
  // Both spaces of the title were still open when play began.
  for (const char *space : {"Intro", "IntroHud"})
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Path(std::string("cache/spaces/") + space + ".level")))
      << space;
  const std::vector<int> lobby = StepsEntering(run.log, "Lobby");
  ASSERT_EQ(lobby.size(), 2u) << run.log;
  EXPECT_GE(lobby[0], 330);
  EXPECT_LT(lobby[0], 400);
  EXPECT_GE(lobby[1], 620);
  EXPECT_LT(lobby[1], 700);
  EXPECT_NE(run.log.find("Reloading the editor."), std::string::npos) << run.log;
  std::vector<std::string> faults = FaultLines(run.log);
  EXPECT_TRUE(faults.empty()) << faults.front();
}
