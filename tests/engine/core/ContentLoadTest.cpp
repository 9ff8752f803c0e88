#include "engine/core/ContentCopy.h"

#include <filesystem>

using namespace Framework::Testing;

namespace
{
  enum class Kind
  {
    Folder,
    Empty,
    Oversized,
  };

  struct Unreadable
  {
    const char *name;
    Kind kind;
    const char *logged;
  };

  void PrintTo(const Unreadable &c, std::ostream *out) { *out << c.name; }

  // One file of each loader the start-up and the first level use.
  const char *const kFiles[] = {
    "content/shaders/PShader.cso",          "content/Fonts/Arial.spritefont",
    "content/White.png",                    "content/Audio/FMOD_Banks/Music.bank",
    "content/lua/intro/IntroTitle.lua",     "content/data/spaces/IntroHud.space",
    "content/data/archetypes/Platform.arche",
  };

  void Replace(const ContentCopy &content, const std::string &relative, Kind kind)
  {
    namespace fs = std::filesystem;
    fs::path path = content.Path(relative);
    fs::remove_all(path);
    switch (kind)
    {
    case Kind::Folder:
      fs::create_directories(path / "inside");
      break;
    case Kind::Empty:
      content.Write(relative, "");
      break;
    case Kind::Oversized:
      // Sparse: larger than any content file may be, without filling the disk.
      content.Write(relative, "");
      fs::resize_file(path, 40u * 1024u * 1024u);
      break;
    }
  }

  class UnreadableContentTest : public testing::TestWithParam<Unreadable>
  {
  };

  TEST_P(UnreadableContentTest, IsLoggedAndSkippedAndTheGameRuns)
  {
    const Unreadable &c = GetParam();
    ContentCopy content(std::string("unreadable-") + c.name, {"shaders", "Fonts", "White.png", "Audio", "lua", "data"});
    for (const char *file : kFiles)
      Replace(content, file, c.kind);
    ProgramResult run = RunProgramIn(content.Root(), std::chrono::milliseconds(1500), PROGRAM_EXIT_LIMIT,
                                     *c.logged ? c.logged : "Invalid level");
    ASSERT_TRUE(run.exitedInTime) << "status " << run.status << "\n" << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    EXPECT_NE(run.output.find(c.logged), std::string::npos) << run.output;
  }

  const Unreadable kCases[] = {
    {"Folder", Kind::Folder, "content/shaders/PShader.cso is a folder"},
    {"Empty", Kind::Empty, ""},
    {"Oversized", Kind::Oversized, "content/data/spaces/IntroHud.space holds 41943040 bytes"},
  };
  INSTANTIATE_TEST_SUITE_P(Files, UnreadableContentTest, testing::ValuesIn(kCases),
                           [](const testing::TestParamInfo<Unreadable> &info) { return info.param.name; });

  // A level that names a huge number of spaces is read only up to the limit.
  TEST(LongLoads, ALevelOfAMillionSpaceNamesStopsAtTheLimit)
  {
    ContentCopy content("huge-level", {"data"});
    std::string level;
    for (int i = 0; i < 1000000; ++i)
      level += "NoSuchSpace\n";
    content.Write("content/data/levels/Intro.level", level);
    ProgramResult run = RunProgramIn(content.Root(), std::chrono::milliseconds(500), PROGRAM_EXIT_LIMIT,
                                     "the rest are not loaded");
    ASSERT_TRUE(run.exitedInTime) << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_NE(run.output.find("names more than 16384 spaces; the rest are not loaded"), std::string::npos);
  }

  // SIGTERM in the middle of a long load ends the program, without waiting
  // for the load to finish and without entering the level.
  TEST(LongLoads, SigtermDuringASlowLoadExitsAtOnce)
  {
    ContentCopy content("slow-load", {"data"});
    // The missing first space marks in the log that the load has begun.
    std::string level = "LoadStarts\n";
    for (int i = 0; i < 4; ++i)
    {
      std::string name = "Slow" + std::to_string(i);
      std::string filler;
      filler.reserve(15u * 1024u * 1024u);
      while (filler.size() < 15u * 1024u * 1024u)
        filler += "x\n";
      content.Write("content/data/spaces/" + name + ".space", name + "\n" + filler);
      level += name + "\n";
    }
    content.Write("content/data/levels/Intro.level", level);
    ProgramResult run = RunProgramIn(content.Root(), std::chrono::milliseconds(0), PROGRAM_EXIT_LIMIT,
                                     "LoadStarts.space");
    ASSERT_TRUE(run.exitedInTime) << "status " << run.status << "\n" << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    EXPECT_NE(run.output.find("Quit requested while loading"), std::string::npos) << run.status << run.output;
    // Stopped, not finished: the level is never entered and no frame of it runs.
    EXPECT_NE(run.output.find("Level Intro not entered: the program ends"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Level Intro entered"), std::string::npos) << run.output;
  }
}
