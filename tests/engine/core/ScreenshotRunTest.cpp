#include "engine/core/ContentCopy.h"

#include <filesystem>
#include <fstream>
#include <iterator>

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

// A link planted where a picture's temporary goes (a folder of pictures can
// carry one) is never written through: the picture is saved as a file of its
// own and what the link named is left as it was. (A full disk, where the
// writes fail, is a test of the picture writer itself.)
TEST(ScreenshotRun, ALinkAtThePicturesTemporaryIsNotFollowed)
{
  ContentCopy content("linked-shot", {});
  std::filesystem::create_directories(content.Path("shots"));
  std::filesystem::create_directories(content.Path("outside"));
  content.Write("outside/kept.png", "not a picture");
  std::filesystem::create_symlink(content.Path("outside/kept.png"), content.Path("shots/linked.png.tmp"));
  ProgramResult run = RunScript(content, "at 20 screenshot linked\nat 40 quit\n");
  ASSERT_TRUE(run.exitedInTime) << "status " << run.status << "\n" << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
  EXPECT_NE(run.output.find("screenshot linked saved as shots/linked.png"), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(content.Path("shots/linked.png"))));
  EXPECT_GT(std::filesystem::file_size(content.Path("shots/linked.png")), 1000u);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(content.Path("shots/linked.png.tmp"))));
  std::ifstream kept(content.Path("outside/kept.png"), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "not a picture");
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
