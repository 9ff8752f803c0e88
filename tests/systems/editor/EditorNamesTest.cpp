// Names in the editor: Save Level's dialog judges a level's name by the rule
// every load by name judges it, and the space bar's save reports go through
// the log, which escapes what a name holds.
#include "EditorFixture.h"
#include "TempContent.h"

#include "engine/factory/ContentPath.h"
#include "engine/factory/Factory.h"
#include "platform/dialog/Dialog.h"

#include <filesystem>
#include <optional>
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

namespace
{
  constexpr int VK_BACK = 0x08;
  constexpr int VK_END = 0x23;
  constexpr int VK_UP = 0x26;

  // Save Level's dialog over a level of one space, in a scratch content tree
  // whose levels folder holds a folder "sub".
  class SaveLevelDialogTest : public EditorTest
  {
  public:
    void SetUp() override
    {
      EditorTest::SetUp();
      m_content.emplace();
      MakeSpace("Escape", 1);
      // The bar drops its hint once a space is open; a press waits for that.
      Frames(2);
      std::filesystem::create_directories(m_levels + "/sub");
    }

    void TearDown() override
    {
      m_content.reset();
      EditorTest::TearDown();
    }

    void OpenSaveLevel()
    {
      Press(EditorBar(), "SaveLevel");
      ASSERT_TRUE(Platform::Dialog::IsOpen());
      // The name field takes the keyboard once the dialog has been drawn.
      Frames(3);
    }

    std::optional<TempContent> m_content;
    const std::string m_levels = "content/data/levels";
  };
}

// After any refusal the name field keeps the keyboard: what is typed next
// goes into the field, without a click. The refused name comes back selected,
// as the system's save dialog gives it back, so typing replaces it and End
// leads on from its end. The red line says why the name is refused while it
// still would be, and goes once the name is right.
TEST_F(SaveLevelDialogTest, TheNameFieldKeepsTheKeyboardAfterARefusal)
{
  int saved = 0;
  for (const std::string &refused : {std::string("../x"), std::string("sub/x"), std::string("a:b")})
  {
    OpenSaveLevel();
    Type(refused);
    Key(VK_RETURN);
    ASSERT_TRUE(Platform::Dialog::IsOpen()) << refused;
    ASSERT_FALSE(Platform::Dialog::LastError().empty()) << refused;
    Frames(1);
    // Typed on from the name's end, the name is still refused, for the name now typed.
    Key(VK_END);
    Type("y");
    ASSERT_EQ(Platform::Dialog::CurrentName(), refused + "y");
    const std::string refusal = Factory::LevelSaveRefusal(m_levels + "/" + refused + "y.level");
    EXPECT_FALSE(refusal.empty()) << refused;
    EXPECT_EQ(Platform::Dialog::LastError(), refusal);
    // Refused again by Enter, and replaced by what is typed next.
    Key(VK_RETURN);
    ASSERT_TRUE(Platform::Dialog::IsOpen()) << refused;
    EXPECT_EQ(Platform::Dialog::LastError(), refusal);
    Frames(1);
    const std::string name = "mended" + std::to_string(saved);
    Type(name);
    EXPECT_EQ(Platform::Dialog::CurrentName(), name) << refused;
    EXPECT_EQ(Platform::Dialog::LastError(), "") << refused;
    Key(VK_RETURN);
    ASSERT_FALSE(Platform::Dialog::IsOpen()) << refused << ": " << Platform::Dialog::LastError();
    EXPECT_EQ(TempContent::Read(m_levels + "/" + name + ".level"), "Escape\r\n") << refused;
    ++saved;
  }
  EXPECT_EQ(Files("content/data/levels"),
            (std::set<std::string>{"mended0.level", "mended1.level", "mended2.level", "sub"}));
  EXPECT_TRUE(Files("content/data/levels/sub").empty());
}

// A name refused for its folder: the field keeps the keyboard, and the red
// line goes once the levels folder is entered again (by its name or by the
// list's "../"), where the next name typed is saved.
TEST_F(SaveLevelDialogTest, TheRefusalGoesOnceTheRightFolderIsEntered)
{
  const std::string levelsFolder = std::filesystem::weakly_canonical(m_levels).string();
  for (bool byList : {false, true})
  {
    const std::string name = byList ? "listed" : "typed";
    OpenSaveLevel();
    Type(byList ? "sub" : "..");
    Key(VK_RETURN);
    Frames(1);
    ASSERT_NE(std::filesystem::weakly_canonical(Platform::Dialog::CurrentDirectory()).string(), levelsFolder);
    Type("x");
    Key(VK_RETURN);
    ASSERT_TRUE(Platform::Dialog::IsOpen()) << name;
    EXPECT_NE(Platform::Dialog::LastError().find("is not content/data/levels/"), std::string::npos)
      << name << ": " << Platform::Dialog::LastError();
    Frames(1);
    if (byList)
    {
      // The refused name, selected, goes with one Backspace; the list's
      // first entry is "../".
      Key(VK_BACK);
      ASSERT_EQ(Platform::Dialog::CurrentName(), "");
      Key(VK_UP);
      Key(VK_RETURN);
    }
    else
    {
      Type("levels");
      Key(VK_RETURN);
    }
    ASSERT_TRUE(Platform::Dialog::IsOpen()) << name;
    EXPECT_EQ(std::filesystem::weakly_canonical(Platform::Dialog::CurrentDirectory()).string(), levelsFolder) << name;
    EXPECT_EQ(Platform::Dialog::LastError(), "") << name;
    Frames(1);
    Type(name);
    Key(VK_RETURN);
    ASSERT_FALSE(Platform::Dialog::IsOpen()) << name << ": " << Platform::Dialog::LastError();
    EXPECT_EQ(TempContent::Read(m_levels + "/" + name + ".level"), "Escape\r\n") << name;
  }
  EXPECT_TRUE(Files("content/data/levels/sub").empty());
  EXPECT_EQ(Files("content/data").size(), 3u);
}

// Enter on a name field that holds no name (empty, erased, or only blanks)
// takes nothing and leaves the dialog open with the keyboard in the field:
// the name typed next goes into it, without a click, and is saved.
TEST_F(SaveLevelDialogTest, EnterOnAnEmptyNameKeepsTheKeyboardInTheField)
{
  const struct
  {
    const char *row;
    std::string typed;
    int erased;
  } cases[] = {
    {"nothing typed", "", 0},
    {"a name typed and erased", "ab", 2},
    {"only blanks", "   ", 0},
  };
  for (const auto &c : cases)
  {
    OpenSaveLevel();
    Type(c.typed);
    for (int i = 0; i < c.erased; ++i)
      Key(VK_BACK);
    Key(VK_RETURN);
    ASSERT_TRUE(Platform::Dialog::IsOpen()) << c.row;
    EXPECT_EQ(Platform::Dialog::LastError(), "") << c.row;
    Frames(1);
    Type("after");
    EXPECT_NE(Platform::Dialog::CurrentName().find("after"), std::string::npos)
      << c.row << ": " << Platform::Dialog::CurrentName();
    Key(VK_RETURN);
    ASSERT_FALSE(Platform::Dialog::IsOpen()) << c.row << ": " << Platform::Dialog::LastError();
    EXPECT_EQ(TempContent::Read(m_levels + "/after.level"), "Escape\r\n") << c.row;
    std::filesystem::remove(m_levels + "/after.level");
  }
  EXPECT_EQ(Files("content/data/levels"), std::set<std::string>{"sub"});
}

// The blanks at either end of the name typed are dropped: "Arena " is saved
// as Arena (a name with a blank at its end would be refused, and one with a
// blank at its start opens by no name typed as the level's), and the level
// opens again by its name.
TEST_F(SaveLevelDialogTest, TheNameIsSavedWithoutTheBlanksAtItsEnds)
{
  for (const std::string &typed : {std::string("Arena "), std::string(" Arena"), std::string("  Arena   ")})
  {
    OpenSaveLevel();
    Type(typed);
    Key(VK_RETURN);
    ASSERT_FALSE(Platform::Dialog::IsOpen()) << "[" << typed << "]: " << Platform::Dialog::LastError();
    EXPECT_EQ(Files("content/data/levels"), (std::set<std::string>{"Arena.level", "sub"})) << "[" << typed << "]";
    std::string text;
    EXPECT_TRUE(Factory::ReadLevel("Arena", text)) << "[" << typed << "]";
    EXPECT_EQ(text, "Escape\r\n") << "[" << typed << "]";
    std::filesystem::remove(m_levels + "/Arena.level");
  }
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
