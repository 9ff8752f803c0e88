#include "engine/core/ContentCopy.h"

#include <filesystem>

using namespace Framework::Testing;

namespace
{
  // The real program's screenshots, taken by a script at 5 steps a picture,
  // into a folder of the test's own.
  ProgramResult RunScript(const ContentCopy &content, const std::string &script)
  {
    content.Write("shots.script", script);
    std::filesystem::create_directories(content.Path("shots"));
    return RunProgramIn(content.Root(), PROGRAM_EVENT_LIMIT, PROGRAM_EXIT_LIMIT, "",
                        {"-fastforward", "5", "-inputscript", "shots.script", "-screenshots", "shots"});
  }
}

// A full disk: the picture's writes fail (here at the temporary the picture
// is written to first, as /dev/full answers every write). The failure is
// logged, nothing is reported saved and no empty picture is left.
TEST(ScreenshotRun, AFullDiskIsLoggedAndLeavesNoPicture)
{
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  ContentCopy content("full-shot", {});
  std::filesystem::create_directories(content.Path("shots"));
  std::filesystem::create_symlink("/dev/full", content.Path("shots/full.png.tmp"));
  ProgramResult run = RunScript(content, "at 20 screenshot full\nat 40 screenshot fine\nat 60 quit\n");
  ASSERT_TRUE(run.exitedInTime) << "status " << run.status << "\n" << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
  EXPECT_NE(run.output.find("screenshot: shots/full.png could not be written"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("screenshot full saved"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(content.Path("shots/full.png")));
  // The next one, on a disk with room, is written and said so.
  EXPECT_NE(run.output.find("screenshot fine saved as shots/fine.png"), std::string::npos) << run.output;
  EXPECT_GT(std::filesystem::file_size(content.Path("shots/fine.png")), 1000u);
}

// Names are plain file names and one picture is taken per step: each
// refused request says so, and nothing is written outside the folder.
TEST(ScreenshotRun, RefusedRequestsSaySoAndWriteNothingOutside)
{
  ContentCopy content("refused-shot", {});
  ProgramResult run = RunScript(content, "at 20 screenshot ../outside\n"
                                         "at 30 screenshot first\n"
                                         "at 30 screenshot second\n"
                                         "at 60 quit\n");
  ASSERT_TRUE(run.exitedInTime) << "status " << run.status << "\n" << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
  EXPECT_NE(run.output.find("a screenshot takes one plain file name (no folder), not \"../outside\""),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(std::filesystem::exists(content.Path("outside.png")));
  EXPECT_NE(run.output.find("screenshot second refused: first still waits for its picture"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("screenshot first saved"), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(content.Path("shots/second.png")));
}

// A script path that names no readable file is refused aloud, and a
// -level of nothing too; the game then starts as it would without them.
TEST(ScreenshotRun, AFolderAsScriptAndAnEmptyLevelAreRefusedAloud)
{
  ContentCopy content("refused-options", {});
  std::filesystem::create_directories(content.Path("folder.script"));
  ProgramResult run = RunProgramIn(content.Root(), std::chrono::milliseconds(0), PROGRAM_EXIT_LIMIT,
                                   "Level Intro entered", {"-inputscript", "folder.script", "-level", ""});
  ASSERT_TRUE(run.exitedInTime) << "status " << run.status << "\n" << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
  EXPECT_NE(run.output.find("The input script file folder.script is a folder or another non-file"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("-level needs a value, not \"\"; it is left out"), std::string::npos) << run.output;
}

// A script far larger than any script is refused before the frame loop and
// the program still answers SIGTERM (it used to read /dev/zero for ever).
TEST(ScreenshotRun, ADeviceAsScriptIsRefusedAndTheProgramStillEnds)
{
  ContentCopy content("device-script", {});
  ProgramResult run = RunProgramIn(content.Root(), std::chrono::milliseconds(0), PROGRAM_EXIT_LIMIT,
                                   "Level Intro entered", {"-inputscript", "/dev/zero"});
  ASSERT_TRUE(run.exitedInTime) << "status " << run.status << "\n" << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
  EXPECT_NE(run.output.find("The input script file /dev/zero is a folder or another non-file"), std::string::npos)
      << run.output;
}
