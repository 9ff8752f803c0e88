// Names in the editor: Save Level's dialog judges a level's name by the rule
// every load by name judges it, and the space bar's save reports go through
// the log, which escapes what a name holds.
#include "EditorFixture.h"
#include "TempContent.h"

#include "engine/factory/ContentPath.h"
#include "engine/factory/Factory.h"
#include "platform/dialog/Dialog.h"

#include <filesystem>
#include <set>
#include <string>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  constexpr int VK_RETURN = 0x0D;
  constexpr int VK_ESCAPE = 0x1B;

  std::set<std::string> Files(const char *folder)
  {
    std::set<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
      files.insert(entry.path().filename().string());
    return files;
  }
}

// A name no level change could read again keeps the dialog open with the
// rule it breaks, and writes nothing; a name with dots inside is saved and
// comes back by its name.
TEST_F(EditorTest, SaveLevelAsksAgainForANameNoLoadCouldRead)
{
  TempContent content;
  GameSpace *space = MakeSpace("Wave..2", 2);
  // The bar drops its hint once a space is open; a press waits for that.
  Frames(2);
  for (const std::string &name : {std::string("a:b"), std::string("a\\b"), std::string(CONTENT_NAME_LIMIT + 1, 'l')})
  {
    Press(EditorBar(), "SaveLevel");
    ASSERT_TRUE(Platform::Dialog::IsOpen());
    // The name field takes the keyboard once the dialog has been drawn.
    Frames(3);
    Type(name);
    Key(VK_RETURN);
    EXPECT_TRUE(Platform::Dialog::IsOpen()) << name.substr(0, 20);
    EXPECT_EQ(Platform::Dialog::LastError(), ContentNameRefusal(name)) << name.substr(0, 20);
    EXPECT_TRUE(Files("content/data/levels").empty());
    EXPECT_TRUE(Files("content/data/spaces").empty());
    Key(VK_ESCAPE);
    ASSERT_FALSE(Platform::Dialog::IsOpen());
  }

  Press(EditorBar(), "SaveLevel");
  Frames(3);
  Type("v1..2");
  Key(VK_RETURN);
  EXPECT_FALSE(Platform::Dialog::IsOpen()) << Platform::Dialog::LastError();
  EXPECT_EQ(TempContent::Read("content/data/levels/v1..2.level"), "Wave..2\r\n");
  space->Destroy();
  Frames(2);
  ASSERT_TRUE(m_engine->GetSpaces().empty());
  m_engine->ChangeLevel("v1..2");
  Frames(1);
  EXPECT_EQ(m_engine->m_currentLevel, "v1..2");
  GameSpace *loaded = m_engine->GetSpace("Wave..2");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->ObjectCount(), 2);
}

// The dialog offers the folders around the levels folder, but a level saved
// there would be found by no Load Level nor -level: the dialog stays open
// with the reason and nothing is written, until the name is given back in
// the levels folder, where the level opens again by its name.
TEST_F(EditorTest, SaveLevelAsksAgainForAFolderNoLoadLooksIn)
{
  TempContent content;
  MakeSpace("Escape", 1);
  Frames(2);
  for (const std::string &way : {std::string("../"), std::string("../../"), std::string("sub/")})
  {
    std::filesystem::create_directories("content/data/levels/sub");
    Press(EditorBar(), "SaveLevel");
    ASSERT_TRUE(Platform::Dialog::IsOpen());
    Frames(3);
    // Typing a folder's name walks into it, as picking "../" in the list does.
    for (std::size_t from = 0; from < way.size(); from = way.find('/', from) + 1)
    {
      Type(way.substr(from, way.find('/', from) - from));
      Key(VK_RETURN);
      Frames(1);
    }
    const std::string folder = Platform::Dialog::CurrentDirectory();
    EXPECT_NE(std::filesystem::weakly_canonical(folder), std::filesystem::weakly_canonical("content/data/levels"))
      << way;
    Type("escape_test");
    Key(VK_RETURN);
    EXPECT_TRUE(Platform::Dialog::IsOpen()) << way;
    const std::string path = folder + "/escape_test.level";
    EXPECT_EQ(Platform::Dialog::LastError(), Factory::LevelSaveRefusal(path)) << way;
    EXPECT_NE(Platform::Dialog::LastError().find("is not content/data/levels/"), std::string::npos)
      << way << ": " << Platform::Dialog::LastError();
    EXPECT_FALSE(std::filesystem::exists(path)) << way;
    Key(VK_ESCAPE);
    ASSERT_FALSE(Platform::Dialog::IsOpen());
    std::filesystem::remove_all("content/data/levels/sub");
  }
  EXPECT_TRUE(Files("content/data/levels").empty());
  EXPECT_TRUE(Files("content/data/spaces").empty());
  EXPECT_TRUE(Files("content/data").size() == 3u);
  EXPECT_TRUE(Files("content").size() == 1u);

  Press(EditorBar(), "SaveLevel");
  Frames(3);
  Type("escape_test");
  Key(VK_RETURN);
  EXPECT_FALSE(Platform::Dialog::IsOpen()) << Platform::Dialog::LastError();
  EXPECT_EQ(TempContent::Read("content/data/levels/escape_test.level"), "Escape\r\n");
  m_engine->GetSpace("Escape")->Destroy();
  Frames(2);
  m_engine->ChangeLevel("escape_test");
  Frames(1);
  EXPECT_EQ(m_engine->m_currentLevel, "escape_test");
  ASSERT_NE(m_engine->GetSpace("Escape"), nullptr);
  EXPECT_EQ(m_engine->GetSpace("Escape")->ObjectCount(), 1);
}

// "Saved Space" is a log line: a name's bytes above 0x7f are written
// escaped, as every line of the log is, and a name with dots inside is saved.
TEST_F(EditorTest, TheSpaceBarsSaveIsReportedThroughTheLog)
{
  TempContent content;
  const struct
  {
    std::string name;
    std::string logged;
  } cases[] = {
    {"Caf\xc3\xa9", "Saved Space Caf\\xc3\\xa9 to file."},
    {"Wave..2", "Saved Space Wave..2 to file."},
  };
  for (const auto &c : cases)
  {
    GameSpace *space = MakeSpace(c.name.c_str(), 1);
    space->OpenTweakBar();
    Frames(1);
    AntTweak::TBar *bar = m_tweak->GetBar(space->m_tweakHandle);
    ASSERT_NE(bar, nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Press(bar, "SaveSpace");
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::exists("content/data/spaces/" + c.name + ".space")) << c.logged;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_NE(log.find("[DEBUG]    " + c.logged), std::string::npos) << log;
    for (char byte : log)
      EXPECT_LT(static_cast<unsigned char>(byte), 0x80u) << log;
  }
}
