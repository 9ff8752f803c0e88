#include "EditorFixture.h"
#include "TempContent.h"

#include "platform/dialog/Dialog.h"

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
  ASSERT_TRUE(m_engine->m_factory.SaveSnapshot(space, "before.level"));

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
  ASSERT_TRUE(m_engine->m_factory.SaveSnapshot(restored, "after.level"));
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
