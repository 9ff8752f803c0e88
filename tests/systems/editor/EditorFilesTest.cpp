#include "EditorFixture.h"
#include "TempContent.h"

#include "platform/dialog/Dialog.h"
#include "support/FullDisk.h"
#include "support/LuaEval.h"

#include <filesystem>
#include <fstream>
#include <functional>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  constexpr int VK_RETURN = 0x0D;
  constexpr int VK_F5 = 116;

  float XOf(GameSpace *space, int index)
  {
    return space->GetObjectPool().GetAs<GameObject>(index)->GetComponent<Transform>(EComponent::Transform)
      ->GetTranslation().x;
  }
}

TEST_F(EditorTest, LevelSavedAndLoadedThroughThePicker)
{
  TempContent content;
  GameSpace *space = MakeSpace("Alpha", 3);
  space->GetObjectPool().GetAs<GameObject>(1)->GetComponent<Transform>(EComponent::Transform)->SetTranslation(
    Vec3(42, 7, 0));
  Click(EditorBar(), "SaveLevel");
  ASSERT_TRUE(Platform::Dialog::IsOpen());
  Frames(1);
  Type("mylevel");
  Key(VK_RETURN);
  EXPECT_FALSE(Platform::Dialog::IsOpen());
  ASSERT_TRUE(boost::filesystem::exists("content/data/levels/mylevel.level"));

  space->Destroy();
  Frames(2);
  ASSERT_TRUE(m_engine->GetSpaces().empty());

  Click(EditorBar(), "LoadLevel");
  ASSERT_TRUE(Platform::Dialog::IsOpen());
  std::vector<std::string> entries = Platform::Dialog::Entries();
  EXPECT_NE(std::find(entries.begin(), entries.end(), "mylevel.level"), entries.end());
  // Picking the entry with the keyboard: past the parent folder to the first file.
  Frames(1);
  Key(0x28);
  Key(0x28);
  EXPECT_EQ(Platform::Dialog::CurrentName(), "mylevel.level");
  Frames(3);
  Key(VK_RETURN);
  Frames(1);
  EXPECT_FALSE(Platform::Dialog::IsOpen()) << Platform::Dialog::LastError() << " " << Platform::Dialog::CurrentName();
  GameSpace *loaded = m_engine->GetSpace("Alpha");
  ASSERT_NE(loaded, nullptr);
  // Opened to be edited, not played: it stands still as a loaded space does.
  EXPECT_TRUE(loaded->GetPaused());
  ASSERT_EQ(loaded->ObjectCount(), 3);
  EXPECT_FLOAT_EQ(XOf(loaded, 1), 42.0f);
  EXPECT_NE(m_tweak->GetBar(loaded->m_tweakHandle), nullptr);
}

TEST_F(EditorTest, LoadingAMissingFileKeepsTheDialogOpen)
{
  TempContent content;
  Click(EditorBar(), "LoadSpace");
  Frames(1);
  Type("nothere");
  Key(VK_RETURN);
  EXPECT_TRUE(Platform::Dialog::IsOpen());
  EXPECT_NE(Platform::Dialog::LastError().find("does not exist"), std::string::npos);
  EXPECT_TRUE(m_engine->GetSpaces().empty());
}

TEST_F(EditorTest, PlayInEditorRestoresTheEditedLevel)
{
  TempContent content;
  GameSpace *space = MakeSpace("Arena", 4);
  space->OpenTweakBar();
  Frames(1);
  ASSERT_TRUE(m_engine->m_factory.SaveSpaceFile(space, "before.level"));

  Key(VK_F5);
  EXPECT_TRUE(Engine::InPIE());
  EXPECT_FALSE(m_engine->m_editing);
  EXPECT_TRUE(boost::filesystem::exists("cache/spaces/Arena.level"));
  Frames(2);
  GameSpace *played = m_engine->GetSpace("Arena");
  ASSERT_NE(played, nullptr);
  EXPECT_FALSE(played->GetPaused());
  EXPECT_EQ(m_tweak->BarCount(), 0);
  // Play changes the level: an object moves and another appears.
  played->GetObjectPool().GetAs<GameObject>(0)->GetComponent<Transform>(EComponent::Transform)->SetTranslation(
    Vec3(500, 500, 0));
  played->CreateEmptyObject();
  Frames(3);

  Key(VK_F5);
  Frames(2);
  EXPECT_FALSE(Engine::InPIE());
  EXPECT_TRUE(m_engine->m_editing);
  GameSpace *restored = m_engine->GetSpace("Arena");
  ASSERT_NE(restored, nullptr);
  EXPECT_TRUE(restored->GetPaused());
  EXPECT_NE(m_tweak->GetBar(restored->m_tweakHandle), nullptr);
  EXPECT_NE(EditorBar(), nullptr);
  ASSERT_TRUE(m_engine->m_factory.SaveSpaceFile(restored, "after.level"));
  EXPECT_EQ(TempContent::Read("before.level"), TempContent::Read("after.level"));

  // A second play keeps the first play's snapshot among the backups.
  Key(VK_F5);
  Frames(2);
  int backups = 0;
  boost::system::error_code error;
  for (boost::filesystem::recursive_directory_iterator it(".", error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().rfind("Arena.level.", 0) == 0)
      ++backups;
  EXPECT_GE(backups, 1);
}

TEST_F(EditorTest, ANewSpaceTakesTheNextFreeNameAndPlayBringsEverySpaceBack)
{
  TempContent content;
  // As a saved "NewSpace0" loaded by the designer.
  GameSpace *loaded = MakeSpace("NewSpace0", 2);
  loaded->OpenTweakBar();
  // The editor bar drops its hint on opening a level once a space is open.
  Frames(1);
  Press(EditorBar(), "NewSpace");
  Press(EditorBar(), "NewSpace");
  ASSERT_EQ(m_engine->GetSpaces().size(), 3u);
  EXPECT_EQ(m_engine->GetSpaces()[1]->GetName(), "NewSpace1");
  EXPECT_EQ(m_engine->GetSpaces()[2]->GetName(), "NewSpace2");
  for (GameSpace *space : m_engine->GetSpaces())
  {
    EXPECT_TRUE(space->GetPaused()) << space->GetName();
    EXPECT_NE(m_tweak->GetBar(space->m_tweakHandle), nullptr) << space->GetName();
  }

  Key(VK_F5);
  Frames(2);
  ASSERT_TRUE(Engine::InPIE());
  Key(VK_F5);
  Frames(2);
  ASSERT_FALSE(Engine::InPIE());
  ASSERT_EQ(m_engine->GetSpaces().size(), 3u);
  GameSpace *back = m_engine->GetSpace("NewSpace0");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ObjectCount(), 2);
  ASSERT_NE(m_engine->GetSpace("NewSpace1"), nullptr);
  EXPECT_EQ(m_engine->GetSpace("NewSpace1")->ObjectCount(), 0);
  EXPECT_NE(m_engine->GetSpace("NewSpace2"), nullptr);
}

TEST_F(EditorTest, ARenameToATakenNameOrNoFileNameIsRefusedWithALogLine)
{
  GameSpace *alpha = MakeSpace("Alpha", 1);
  MakeSpace("Beta", 1);
  alpha->OpenTweakBar();
  Frames(1);
  // Besides folders and taken names: names the space reader would not give
  // back as they are (it drops blanks, tabs and CRs at a name's end, and a
  // name ends at its line break).
  for (std::string refused : {"a/b", "a\\b", "..", "Beta", "Gamma ", "Gamma\t", "Gamma\r", "Gam\nma"})
  {
    std::string name = refused;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Platform::Tweak::EditItem(m_tweak->GetBar(alpha->m_tweakHandle)->m_bar, "Name", &name));
    Frames(1);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(alpha->GetName(), "Alpha") << refused;
    EXPECT_EQ(m_engine->GetSpace("Alpha"), alpha) << refused;
    EXPECT_NE(log.find("Space 'Alpha' keeps its name"), std::string::npos) << refused << "\n" << log;
  }
  EXPECT_EQ(m_engine->GetSpace("Beta")->ObjectCount(), 1);
  std::string name = "Gamma";
  ASSERT_TRUE(Platform::Tweak::EditItem(m_tweak->GetBar(alpha->m_tweakHandle)->m_bar, "Name", &name));
  Frames(1);
  EXPECT_EQ(alpha->GetName(), "Gamma");
}

// The editor edits paused spaces, and a rename through the space bar keeps
// the pause the scripts see: the title's script, which acts on Enter only
// while "IntroHud" runs, leaves the level open after a paused space is renamed
// to "IntroHud", and after "IntroHud" is renamed away and back.
TEST_F(EditorTest, ASpaceRenamedThroughItsBarStaysPausedForTheScripts)
{
  TempContent content;
  // The level the title leads on to: entering it would drop every open space.
  std::ofstream("content/data/levels/Lobby.level", std::ios::binary) << "";
  GameSpace *intro = MakeSpace("Intro", 1);
  GameSpace *hud = MakeSpace("Hud", 1);
  hud->OpenTweakBar();
  Frames(1);
  const std::string level = m_engine->m_currentLevel;
  for (const char *name : {"IntroHud", "Hud", "IntroHud"})
  {
    AntTweak::TBar *bar = m_tweak->GetBar(hud->m_tweakHandle);
    ASSERT_NE(bar, nullptr) << name;
    Click(bar, "Name");
    CtrlKey('A');
    Type(name);
    Key(VK_RETURN);
    ASSERT_EQ(hud->GetName(), name);
    ASSERT_TRUE(hud->GetPaused());
    EXPECT_EQ(LuaEval(m_engine->GetLuaState(), std::string("gamespace.Running('") + name + "')"), "false") << name;
    // The next Enter, with no field taking it, reaches the scripts.
    Key(VK_RETURN);
    Frames(2);
    EXPECT_FALSE(m_engine->m_levelChange) << name;
    EXPECT_EQ(m_engine->m_currentLevel, level) << name;
    ASSERT_EQ(m_engine->GetSpaces().size(), 2u) << name;
    EXPECT_EQ(m_engine->GetSpace("Intro"), intro) << name;
    EXPECT_EQ(m_engine->GetSpace(name), hud) << name;
  }
}

// A space renamed to a taken name with a blank at its end would be saved
// as a snapshot that reads back under the taken name: the rename is
// refused, and play brings both spaces back whole.
TEST_F(EditorTest, ARenameThatWouldReadBackAsATakenNameLosesNoSpaceInPlay)
{
  TempContent content;
  MakeSpace("Arena", 2)->OpenTweakBar();
  GameSpace *beta = MakeSpace("Beta", 3);
  beta->OpenTweakBar();
  Frames(1);
  std::string name = "Arena ";
  testing::internal::CaptureStdout();
  ASSERT_TRUE(Platform::Tweak::EditItem(m_tweak->GetBar(beta->m_tweakHandle)->m_bar, "Name", &name));
  Frames(1);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Space 'Beta' keeps its name"), std::string::npos) << log;
  for (int press = 0; press < 2; ++press)
  {
    Key(VK_F5);
    Frames(2);
  }
  ASSERT_FALSE(Engine::InPIE());
  ASSERT_EQ(m_engine->GetSpaces().size(), 2u);
  ASSERT_NE(m_engine->GetSpace("Arena"), nullptr);
  EXPECT_EQ(m_engine->GetSpace("Arena")->ObjectCount(), 2);
  ASSERT_NE(m_engine->GetSpace("Beta"), nullptr);
  EXPECT_EQ(m_engine->GetSpace("Beta")->ObjectCount(), 3);
}

// A snapshot whose space name another space already holds comes back under
// a free name, with a log line, instead of being left out.
TEST_F(EditorTest, ASnapshotWhoseNameIsTakenComesBackUnderAFreeName)
{
  TempContent content;
  MakeSpace("Arena", 2)->OpenTweakBar();
  Frames(1);
  Key(VK_F5);
  Frames(2);
  ASSERT_TRUE(Engine::InPIE());
  // A second file in the snapshot folder that holds a space named "Arena" too.
  std::ofstream("cache/spaces/Extra.level", std::ios::binary) << "Arena\r\n";
  testing::internal::CaptureStdout();
  Key(VK_F5);
  Frames(2);
  std::string log = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(Engine::InPIE());
  ASSERT_NE(m_engine->GetSpace("Arena"), nullptr);
  EXPECT_EQ(m_engine->GetSpace("Arena")->ObjectCount(), 2);
  GameSpace *extra = m_engine->GetSpace("Arena[nametaken]");
  ASSERT_NE(extra, nullptr) << log;
  EXPECT_TRUE(extra->GetPaused());
  EXPECT_NE(log.find("cache/spaces/Extra.level holds the space 'Arena', a name another space has"), std::string::npos)
    << log;
}

// Play destroys the spaces and brings back what the snapshots hold: when one
// cannot be written, play does not start and the editor stays as it was.
TEST_F(EditorTest, PlayInEditorStaysInTheEditorWhenASnapshotCannotBeWritten)
{
  namespace fs = std::filesystem;
  TempContent content;
  GameSpace *space = MakeSpace("Arena", 3);
  space->OpenTweakBar();
  Frames(1);
  struct Case
  {
    const char *what;
    std::function<void()> make;
    std::function<void()> undo;
  };
  const Case cases[] = {
      {"a snapshot whose temporary cannot be made",
       [] { fs::create_directories("cache/spaces/Arena.level.tmp/inner"); },
       [] { fs::remove_all("cache/spaces/Arena.level.tmp"); }},
      {"no snapshot folder",
       [] {
         fs::remove_all("cache");
         fs::create_directories("cache");
         std::ofstream("cache/spaces") << "x";
       },
       [] { fs::remove_all("cache"); }},
      {"a space named with a folder",
       [this] { m_engine->CreateSpace("maps/Arena")->SetPaused(true); },
       [this] {
         m_engine->GetSpace("maps/Arena")->Destroy();
         Frames(1);
       }},
      // Its snapshot would read back as "Arena", a name that is taken.
      {"a space named with a blank at its end",
       [this] { m_engine->CreateSpace("Arena ")->SetPaused(true); },
       [this] {
         m_engine->GetSpace("Arena ")->Destroy();
         Frames(1);
       }},
  };
  for (const Case &c : cases)
  {
    c.make();
    std::size_t spaces = m_engine->GetSpaces().size();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Key(VK_F5);
    Frames(2);
    std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Engine::InPIE()) << c.what;
    EXPECT_TRUE(m_engine->m_editing) << c.what;
    ASSERT_EQ(m_engine->GetSpace("Arena"), space) << c.what;
    EXPECT_TRUE(space->m_valid) << c.what;
    EXPECT_EQ(space->ObjectCount(), 3) << c.what;
    EXPECT_EQ(m_engine->GetSpaces().size(), spaces) << c.what;
    EXPECT_NE(m_tweak->GetBar(space->m_tweakHandle), nullptr) << c.what;
    EXPECT_NE(EditorBar(), nullptr) << c.what;
    EXPECT_NE(log.find("Play in editor did not start"), std::string::npos) << c.what << "\n" << log;
    c.undo();
  }
  // With the cause gone, play starts.
  Key(VK_F5);
  Frames(2);
  EXPECT_TRUE(Engine::InPIE());
}

// A save that cannot be written (a full disk; a level whose temporary cannot
// be made) keeps the previous file and its backup and says so in the log and
// on the bar; the next save that succeeds clears the message.
TEST_F(EditorTest, ASaveOnAFullDiskKeepsTheFileAndSaysSoOnTheBar)
{
  namespace fs = std::filesystem;
  TempContent content;
  GameSpace *space = MakeSpace("Arena", 2);
  space->OpenTweakBar();
  Frames(1);
  auto spaceBar = [&] { return m_tweak->GetBar(space->m_tweakHandle); };
  Press(spaceBar(), "SaveSpace");
  const std::string file = "content/data/spaces/Arena.space";
  const std::string before = TempContent::Read(file);
  ASSERT_FALSE(before.empty());
  // Saved again, the file has a backup.
  Press(spaceBar(), "SaveSpace");
  space->GetObjectPool().GetAs<GameObject>(0)->m_name = "Moved";

  std::string log;
  {
    TestSupport::FullDisk disk;
    ASSERT_TRUE(disk.Full());
    Press(spaceBar(), "SaveSpace");
    log = disk.Log();
  }
  EXPECT_EQ(TempContent::Read(file), before);
  EXPECT_FALSE(fs::exists(fs::symlink_status(file + ".tmp")));
  int backups = 0;
  for (const auto &entry : fs::directory_iterator("backup/content/data/spaces"))
    if (entry.path().filename().string().rfind("Arena.space.", 0) == 0)
    {
      ++backups;
      EXPECT_EQ(TempContent::Read(entry.path().string()), before);
    }
  EXPECT_GE(backups, 1);
  EXPECT_NE(log.find("Could not save Space Arena to file."), std::string::npos) << log;
  EXPECT_EQ(Item(spaceBar(), "SaveStatus").m_label, "Could not save Space Arena to file.");

  // The level: its temporary cannot be made (a folder with a file in it holds
  // its name), so the save stops before it writes anything.
  const std::string level = "content/data/levels/full.level";
  std::ofstream(level) << "old";
  fs::create_directories(level + ".tmp/inner");
  Press(EditorBar(), "SaveLevel");
  ASSERT_TRUE(Platform::Dialog::IsOpen());
  // The name field takes the keyboard once the dialog has been drawn.
  Frames(3);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Type("full");
  Key(VK_RETURN);
  log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_FALSE(Platform::Dialog::IsOpen()) << Platform::Dialog::LastError() << " [" << Platform::Dialog::CurrentName()
                                           << "] in " << Platform::Dialog::CurrentDirectory();
  EXPECT_EQ(TempContent::Read(level), "old");
  EXPECT_NE(log.find("Could not save Level content/data/levels/full.level."), std::string::npos) << log;
  EXPECT_EQ(Item(EditorBar(), "SaveStatus").m_label, "Could not save Level content/data/levels/full.level.");
  EXPECT_EQ(TempContent::Read(file), before);

  fs::remove_all(level + ".tmp");
  Press(spaceBar(), "SaveSpace");
  std::vector<std::string> names = ItemNames(spaceBar());
  EXPECT_EQ(std::find(names.begin(), names.end(), "SaveStatus"), names.end());
  Press(EditorBar(), "SaveLevel");
  Frames(3);
  Type("full");
  Key(VK_RETURN);
  EXPECT_EQ(TempContent::Read(level).rfind("Arena", 0), 0u);
  names = ItemNames(EditorBar());
  EXPECT_EQ(std::find(names.begin(), names.end(), "SaveStatus"), names.end());
}
