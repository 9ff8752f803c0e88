// The shipped scripts hear their hooks every frame, paused spaces or not;
// they act on the players' presses, change the level or start the title's
// music only while their space runs, as the compiled components do. The
// editor opens every space paused, so there they stand still.
#include "LuaEngineFixture.h"

using namespace Framework;

namespace
{
  class ShippedScriptsTest : public LuaEngineTest
  {
  protected:
    // Whatever the scripts asked for is forgotten, so nothing is loaded.
    void ForgetLevelChange()
    {
      m_engine->m_levelChange = false;
      m_engine->m_levelName.clear();
    }
  };
}

TEST_F(ShippedScriptsTest, ASpaceRunsWhileItIsOpenAndNotPaused)
{
  EXPECT_EQ(Eval("gamespace.Running('Title')"), "false");
  EXPECT_EQ(Eval("gamespace.Running(nil)"), "false");
  GameSpace *space = m_engine->CreateSpace("Title");
  EXPECT_EQ(Eval("gamespace.Running('Title')"), "true");
  space->SetPaused(true);
  EXPECT_EQ(Eval("gamespace.Running('Title')"), "false");
  space->SetPaused(false);
  EXPECT_EQ(Eval("gamespace.Running('Title')"), "true");
  space->SetPaused(true);
  m_engine->RemoveSpace(space);
  EXPECT_EQ(Eval("gamespace.Running('Title')"), "false");
  // A space of the same name opened again starts afresh, unpaused.
  m_engine->CreateSpace("Title");
  EXPECT_EQ(Eval("gamespace.Running('Title')"), "true");
}

// Enter, a pad's Start and its A on the title: the title's "LogicUpdate"
// asks for the lobby while its space runs, and not while it is paused.
TEST_F(ShippedScriptsTest, TheTitleLeadsToTheLobbyOnlyWhileItRuns)
{
  GameSpace *hud = m_engine->CreateSpace("IntroHud");
  const struct
  {
    const char *press;
    const char *stub;
  } presses[] = {
      {"Enter", "KeyIsPressed = function(key) return key == 13 end"},
      {"Start",
       "GamePad = function(i) return { Connected = function() return true end,"
       " ButtonPressed = function(_, button) return i == 2 and button == 12 end } end"},
      {"A",
       "GamePad = function(i) return { Connected = function() return true end,"
       " ButtonPressed = function(_, button) return i == 0 and button == 0 end } end"},
  };
  Run("realKeyIsPressed, realGamePad = KeyIsPressed, GamePad");
  for (const auto &press : presses)
    for (bool paused : {true, false})
    {
      Run("KeyIsPressed, GamePad = function() return false end, function() return nil end");
      Run(press.stub);
      hud->SetPaused(paused);
      ForgetLevelChange();
      Run("hook.Call('LogicUpdate', 0.0167)");
      EXPECT_EQ(m_engine->m_levelChange, !paused) << press.press << (paused ? " paused" : " running");
      EXPECT_EQ(m_engine->m_levelName, paused ? "" : "Lobby") << press.press;
    }
  ForgetLevelChange();
  Run("KeyIsPressed, GamePad = realKeyIsPressed, realGamePad");
}

// The title's music starts at the first update of its space that runs: not
// while the space is paused, however many frames pass.
TEST_F(ShippedScriptsTest, TheTitleMusicWaitsForItsSpaceToRun)
{
  GameSpace *space = m_engine->CreateSpace("IntroHud");
  space->SetPaused(true);
  AttachScriptComponent(space, "TitleMusic");
  ASSERT_EQ(Eval("components.Get('IntroHud', owner, self) ~= nil"), "true");
  for (int i = 0; i < 5; ++i)
    Frame();
  EXPECT_EQ(Eval("components.Get('IntroHud', owner, self).started"), "nil");
  space->SetPaused(false);
  Frame();
  EXPECT_EQ(Eval("components.Get('IntroHud', owner, self).started"), "true");
}

// A rename tells the scripts the space was removed under its old name and
// added under the new one; its pause goes with it, so a paused space stays
// paused to gamespace.Running under its new name (already while the scripts
// hear "GameSpaceAdded") and a running one still runs.
TEST_F(ShippedScriptsTest, ARenamedSpaceKeepsItsPauseForTheScripts)
{
  Run(R"(
    heard = {}
    hook.Add('GameSpaceRemoved', 'renameTest', function(name) heard[#heard + 1] = 'removed ' .. name end)
    hook.Add('GameSpaceAdded', 'renameTest', function(name)
      heard[#heard + 1] = 'added ' .. name .. ' ' .. tostring(gamespace.Running(name))
    end)
  )");
  GameSpace *space = m_engine->CreateSpace("Title");
  space->SetPaused(true);
  Run("heard = {}");
  ASSERT_TRUE(m_engine->RenameSpace(space, "Title2"));
  EXPECT_EQ(Eval("table.concat(heard, ', ')"), "removed Title, added Title2 false");
  EXPECT_EQ(Eval("gamespace.spaces.Title2 ~= nil"), "true");
  EXPECT_EQ(Eval("gamespace.Running('Title2')"), "false");
  EXPECT_EQ(Eval("gamespace.Running('Title')"), "false");
  // Back again, and once more after the pause was let go of.
  ASSERT_TRUE(m_engine->RenameSpace(space, "Title"));
  EXPECT_EQ(Eval("gamespace.Running('Title')"), "false");
  EXPECT_EQ(Eval("gamespace.Running('Title2')"), "false");
  space->SetPaused(false);
  EXPECT_EQ(Eval("gamespace.Running('Title')"), "true");
  Run("heard = {}");
  ASSERT_TRUE(m_engine->RenameSpace(space, "Title3"));
  EXPECT_EQ(Eval("table.concat(heard, ', ')"), "removed Title, added Title3 true");
  EXPECT_EQ(Eval("gamespace.Running('Title3')"), "true");
  EXPECT_EQ(Eval("gamespace.Running('Title')"), "false");
  // Paused again under the new name, it reads as paused.
  space->SetPaused(true);
  EXPECT_EQ(Eval("gamespace.Running('Title3')"), "false");
  Run("hook.Remove('GameSpaceRemoved', 'renameTest') hook.Remove('GameSpaceAdded', 'renameTest')");
}

// A paused space renamed to the title's space name, or the title's space
// renamed away and back, keeps the title from acting on Enter: the level
// stays as it is while the editor edits it.
TEST_F(ShippedScriptsTest, TheTitleStandsStillAfterItsPausedSpaceIsRenamed)
{
  GameSpace *intro = m_engine->CreateSpace("Intro");
  intro->SetPaused(true);
  GameSpace *hud = m_engine->CreateSpace("IntroHud");
  hud->SetPaused(true);
  Run("realKeyIsPressed = KeyIsPressed");
  Run("KeyIsPressed = function(key) return key == 13 end");
  const struct
  {
    GameSpace *space;
    const char *name;
  } renames[] = {{hud, "IntroHud2"}, {hud, "IntroHud"}, {hud, "Hud"}, {intro, "IntroHud"}};
  for (const auto &rename : renames)
  {
    ASSERT_TRUE(m_engine->RenameSpace(rename.space, rename.name)) << rename.name;
    ForgetLevelChange();
    Run("hook.Call('LogicUpdate', 0.0167)");
    EXPECT_FALSE(m_engine->m_levelChange) << "after the rename to " << rename.name;
    EXPECT_EQ(m_engine->m_levelName, "") << rename.name;
  }
  // Running, the renamed title leads on to the lobby as before.
  intro->SetPaused(false);
  ForgetLevelChange();
  Run("hook.Call('LogicUpdate', 0.0167)");
  EXPECT_TRUE(m_engine->m_levelChange);
  EXPECT_EQ(m_engine->m_levelName, "Lobby");
  ForgetLevelChange();
  Run("KeyIsPressed = realKeyIsPressed");
}

// A renamed space's script components go with it: found under its new name,
// each naming the space it now sits in, they still save their data and hear
// their removal when the space goes.
TEST_F(ShippedScriptsTest, ARenamedSpaceKeepsItsScriptComponents)
{
  Run(R"(
    components.Register('RenameProbe', {
      Serialize = function(self) return 'data of ' .. self.space end,
      Remove = function(self) probeRemovedFrom = self.space end,
    })
  )");
  GameSpace *space = m_engine->CreateSpace("Arena");
  space->SetPaused(true);
  AttachScriptComponent(space, "RenameProbe");
  ASSERT_EQ(Eval("components.Get('Arena', owner, self) ~= nil"), "true");

  ASSERT_TRUE(m_engine->RenameSpace(space, "Arena2"));
  EXPECT_EQ(Eval("components.Get('Arena', owner, self) == nil"), "true");
  EXPECT_EQ(Eval("components.Get('Arena2', owner, self) ~= nil"), "true");
  EXPECT_EQ(Eval("components.Get('Arena2', owner, self):Serialize()"), "data of Arena2");
  EXPECT_EQ(Eval("gamespace.Running('Arena2')"), "false");

  m_engine->RemoveSpace(space);
  m_engine->RemoveQueuedSpaces();
  EXPECT_EQ(Eval("probeRemovedFrom"), "Arena2");
  EXPECT_EQ(Eval("components.live.Arena2 == nil and components.live.Arena == nil"), "true");
}

// A space renamed and a new space opened under its old name (Asteroid's
// space renamed to Arena2, then the level Asteroid loaded again) each keep
// their shipped script components' hooks: both run, and removing either
// space leaves the other's. A hook id built from the space's name at attach
// and the component's handle, which the new space gives out again, is taken
// over by the new space's component.
TEST_F(ShippedScriptsTest, ARenamedSpaceAndANewSpaceUnderItsOldNameKeepTheirOwnHooks)
{
  // Each component's hook asks for its space by name as it runs (the title's
  // music once, so that is let go of before each call).
  Run(R"(
    realGetSpace = engine.GetSpace
    function HooksAskingFor(event)
      for _, bySpace in pairs(components.live) do
        for _, byOwner in pairs(bySpace) do
          for _, instance in pairs(byOwner) do instance.started = nil end
        end
      end
      local asked = {}
      engine.GetSpace = function(name)
        asked[#asked + 1] = tostring(name)
        return realGetSpace(name)
      end
      hook.Call(event)
      engine.GetSpace = realGetSpace
      table.sort(asked)
      return table.concat(asked, " ")
    end
  )");
  const struct
  {
    const char *component;
    const char *event;
  } shipped[] = {{"TitleMusic", "LogicUpdate"}, {"MatchHud", "GuiDraw"}};
  for (const auto &c : shipped)
    for (bool removeRenamed : {false, true})
    {
      const std::string row =
        std::string(c.component) + (removeRenamed ? ", the renamed space removed" : ", the new space removed");
      const std::string asking = std::string("HooksAskingFor('") + c.event + "')";
      GameSpace *renamed = m_engine->CreateSpace("Asteroid");
      AttachScriptComponent(renamed, c.component);
      ASSERT_TRUE(m_engine->RenameSpace(renamed, "Arena2")) << row;
      GameSpace *opened = m_engine->CreateSpace("Asteroid");
      AttachScriptComponent(opened, c.component);
      // The two components sit at the same handles of their spaces.
      ASSERT_EQ(Eval("components.Get('Arena2', owner, self) ~= nil"), "true") << row;
      ASSERT_EQ(Eval("components.Get('Asteroid', owner, self) ~= nil"), "true") << row;
      EXPECT_EQ(Eval(asking), "Arena2 Asteroid") << row;

      m_engine->RemoveSpace(removeRenamed ? renamed : opened);
      m_engine->RemoveQueuedSpaces();
      EXPECT_EQ(Eval(asking), removeRenamed ? "Asteroid" : "Arena2") << row;
      m_engine->RemoveSpace(removeRenamed ? opened : renamed);
      m_engine->RemoveQueuedSpaces();
      EXPECT_EQ(Eval(asking), "") << row;
    }
  Run("HooksAskingFor, realGetSpace = nil, nil");
}
