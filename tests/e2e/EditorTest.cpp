#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>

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
