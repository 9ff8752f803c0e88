/*
 * Drives the editor's main bar through the fixture's clicks and keys and checks the rows it lists,
 * the engine flags and gizmo mode it changes, and the spaces and file dialog it opens. The bar's
 * rows depend on the gizmo mode and on whether a space is open, so the tests fetch it anew through
 * EditorBar() after each change instead of keeping a pointer.
 */
#include "EditorFixture.h"

#include "platform/dialog/Dialog.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // The rows in order, groups and titles included, for translation mode with a space open.
  // Rotation mode shows the same ones; scale mode adds one at the end.
  const std::vector<std::string> s_translationRows = {
    "LoadLevel", "SaveLevel", "spaces", "NewSpace", "LoadSpace", "PIESTUFF", "PIE", "EditorLight", "Gizmos",
    "EditorOptions", "SOW", "GizmoMode", "Translation", "Scale", "Rotation", "Options", "Snapping", "SnapDistance"};

  // While no level is open the bar's last row says how to open one.
  std::vector<std::string> WithHint(std::vector<std::string> rows)
  {
    // The list is taken by value, so the shared one stays as it is.
    rows.push_back("LevelHint");
    return rows;
  }
}

TEST_F(EditorTest, EditorBarRowsInOrderAndTheEditingFlag)
{
  EXPECT_TRUE(m_engine->m_editing);
  AntTweak::TBar *bar = EditorBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(ItemNames(bar), WithHint(s_translationRows));
  EXPECT_EQ(Item(bar, "NewSpace").m_label, "Create New Space");
  EXPECT_EQ(Item(bar, "NewSpace").m_help, "Creates a blank space from scratch");
  EXPECT_EQ(Item(bar, "Scale").m_key, "CTRL+w");
  EXPECT_EQ(Item(bar, "EditorOptions").m_kind, Platform::Tweak::ItemInfo::Title);
}

TEST_F(EditorTest, GizmoModeButtonsRebuildTheBar)
{
  Click(EditorBar(), "Scale");
  EXPECT_EQ(m_gizmo->GetMode(), 1);
  std::vector<std::string> scaleRows = s_translationRows;
  scaleRows.push_back("ScaleDampening");
  EXPECT_EQ(ItemNames(EditorBar()), WithHint(scaleRows));
  // Choosing the mode already in force must not add ScaleDampening a second time.
  Click(EditorBar(), "Scale");
  EXPECT_EQ(ItemNames(EditorBar()), WithHint(scaleRows));
  Click(EditorBar(), "Rotation");
  EXPECT_EQ(m_gizmo->GetMode(), 2);
  EXPECT_EQ(ItemNames(EditorBar()), WithHint(s_translationRows));
  // The shortcut of the only bar holding it works without focus.
  CtrlKey('Q');
  // Mode 0 is translation; 1 was scale and 2 rotation.
  EXPECT_EQ(m_gizmo->GetMode(), 0);
}

// The window's caption is the game's; the hint on opening a level is the
// bar's, and only while nothing is open.
TEST_F(EditorTest, TheBarSaysHowToOpenALevelWhileNoneIsOpen)
{
  EXPECT_EQ(Item(EditorBar(), "LevelHint").m_kind, Platform::Tweak::ItemInfo::Title);
  EXPECT_NE(Item(EditorBar(), "LevelHint").m_label.find("Load Level"), std::string::npos);
  EXPECT_NE(Item(EditorBar(), "LevelHint").m_help.find("-level NAME"), std::string::npos);
  GameSpace *space = MakeSpace("Arena", 1);
  // The bar follows the open spaces as frames run, so it is read only after some have passed.
  Frames(2);
  EXPECT_EQ(ItemNames(EditorBar()), s_translationRows);
  space->Destroy();
  Frames(2);
  EXPECT_EQ(ItemNames(EditorBar()), WithHint(s_translationRows));
}

TEST_F(EditorTest, NewSpacesAreNumberedPausedAndOpenTheirBars)
{
  // Numbering starts at 0 here because no space holds such a name yet.
  for (int i = 0; i < 3; ++i)
    Click(EditorBar(), "NewSpace");
  for (int i = 0; i < 3; ++i)
  {
    GameSpace *space = m_engine->GetSpace(("NewSpace" + std::to_string(i)).c_str());
    ASSERT_NE(space, nullptr) << i;
    EXPECT_TRUE(space->GetPaused());
    EXPECT_NE(m_tweak->GetBar(space->m_tweakHandle), nullptr);
  }
}

TEST_F(EditorTest, EditorLightCheckboxWritesTheEngineFlag)
{
  EXPECT_TRUE(m_engine->m_editorLight);
  // The light starts switched on, so one click must turn it off.
  Click(EditorBar(), "EditorLight");
  EXPECT_FALSE(m_engine->m_editorLight);
}

TEST_F(EditorTest, CancelledDialogChangesNothing)
{
  Click(EditorBar(), "LoadLevel");
  ASSERT_TRUE(Platform::Dialog::IsOpen());
  EXPECT_EQ(Platform::Dialog::CurrentDirectory(), "content/data/levels");
  // 0x1B is the Escape key, which closes the dialog without choosing a file.
  Key(0x1B);
  EXPECT_FALSE(Platform::Dialog::IsOpen());
  EXPECT_TRUE(m_engine->GetSpaces().empty());
}
