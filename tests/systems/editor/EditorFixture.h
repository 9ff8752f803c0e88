/*
 * Runs a whole engine in editor mode inside each test and drives it as a user would. The helpers
 * queue input events or press a bar's item, then call Frames, whose engine updates are what let
 * the editor act on them. Tests then read the results from the bars, the spaces or the engine. The
 * editor flags, the space counter and the bar tiling are globals shared by all tests in the
 * process, so SetUp sets them afresh.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "platform/tweak/Tweak.h"
#include "platform/window/Window.h"
#include "systems/anttweak/AntTweakModule.h"
#include "systems/editor/EditorBar.h"
#include "systems/editor/GizmoEditor.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/input/InputManager.h"
#include "systems/physics/VantorPhysics.h"
#include "types/space/GameSpace.h"

namespace Framework::Testing
{
  // The editor as "-editor" starts it, with its window: input, game logic,
  // physics, graphics, the tweak module and the gizmo editor, and the
  // "Editor" bar built. Mouse and keys go through SDL's queue and the real pump.
  class EditorTest : public testing::Test
  {
  public:
    void SetUp() override
    {
      // Both flags are set before any system exists, so constructors and Initialize already see
      // editor mode.
      g_WindowActive = true;
      g_EditorMode = true;
      m_engine = new Engine();
      m_engine->AddSystem(new InputManager());
      m_engine->AddSystem(new GameLogic());
      m_engine->AddSystem(new VantorPhysics());
      m_graphics = new VantorGraphics(nullptr);
      m_engine->AddSystem(m_graphics);
      m_tweak = new AntTweakModule();
      m_engine->AddSystem(m_tweak);
      m_gizmo = new GizmoEditor();
      m_engine->AddSystem(m_gizmo);
      m_engine->MakeWindow(nullptr, 1, false);
      m_engine->Initialize();
      // These globals outlive an engine, so they are reset before the first bar is built;
      // otherwise a test would start from what the one before it left.
      ResetObjectBarTiling();
      g_EditorSpaceCounter = 0;
      CreateEditorBar();
      Frames(2);
    }

    void TearDown() override
    {
      // Systems shut down while the engine still exists, and editor mode is cleared last so that
      // later tests don't inherit it.
      m_engine->Shutdown();
      delete m_engine;
      g_EditorMode = false;
    }

    void Frames(int count)
    {
      for (int i = 0; i < count; ++i)
        m_engine->Update();
    }

    AntTweak::TBar *EditorBar() { return m_tweak->GetBar(g_EditorBarHandle); }

    Platform::Tweak::ItemInfo Item(AntTweak::TBar *bar, const std::string &name)
    {
      for (const auto &item : Platform::Tweak::GetItems(bar ? bar->m_bar : nullptr))
        if (item.m_name == name)
          return item;
      // ADD_FAILURE marks the test failed but does not stop it, so the caller goes on with a
      // default item.
      ADD_FAILURE() << "no item " << name;
      return {};
    }

    // A left click in the middle of a drawn item: press in one frame, release in the next.
    void Click(AntTweak::TBar *bar, const std::string &name)
    {
      Frames(1);
      Platform::Tweak::ItemInfo item = Item(bar, name);
      ASSERT_GT(item.m_right, item.m_left) << name << " is not on screen";
      // Edges 10 and 31 give x = 20, as the cast drops any fraction.
      int x = static_cast<int>((item.m_left + item.m_right) / 2), y = static_cast<int>((item.m_top + item.m_bottom) / 2);
      Platform::PushMouseMotionEvent(x, y);
      Platform::PushMouseButtonEvent(0, true, x, y);
      Frames(1);
      Platform::PushMouseButtonEvent(0, false, x, y);
      Frames(2);
    }

    // A button that may lie below the bar's visible rows, pressed as a click would.
    void Press(AntTweak::TBar *bar, const std::string &name)
    {
      // A failed ASSERT leaves only this helper; the calling test runs on.
      ASSERT_TRUE(Platform::Tweak::PressItem(bar ? bar->m_bar : nullptr, name.c_str())) << name;
      Frames(1);
    }

    // A space of `count` objects, each with a Transform at x = its index.
    GameSpace *MakeSpace(const char *name, int count)
    {
      GameSpace *space = m_engine->CreateSpace(name);
      space->SetPaused(true);
      for (int i = 0; i < count; ++i)
      {
        GameObject *object = space->CreateEmptyObject();
        // The handle is kept because the object is fetched again after CreateComponent, so nothing
        // relies on the first pointer outlasting that call.
        Handle self = object->m_self;
        object->m_name = "Object" + std::to_string(i);
        GameComponent *transform = space->CreateComponent(EComponent::Transform);
        object = space->GetObject(self);
        object->AddComponent(transform);
        object->Initialize();
        object->GetComponent<Transform>(EComponent::Transform)->SetTranslation(Vec3(static_cast<float>(i), 0, 0));
      }
      return space;
    }

    void Key(int virtualKey)
    {
      Platform::PushKeyEvent(virtualKey, true);
      Frames(1);
      Platform::PushKeyEvent(virtualKey, false);
      Frames(1);
    }

    void CtrlKey(int virtualKey)
    {
      // Ctrl is queued down before the key and up after it, so the key's own events both fall
      // while Ctrl is held.
      Platform::PushKeyEvent(0x11, true);
      Platform::PushKeyEvent(virtualKey, true);
      Frames(1);
      Platform::PushKeyEvent(virtualKey, false);
      Platform::PushKeyEvent(0x11, false);
      Frames(1);
    }

    void Type(const std::string &text)
    {
      for (char c : text)
      {
        // Each event carries one byte and its terminator, so text should be ASCII. Empty text just
        // runs a frame.
        char one[2] = {c, 0};
        Platform::PushTextEvent(one);
      }
      Frames(1);
    }

    std::vector<std::string> ItemNames(AntTweak::TBar *bar)
    {
      std::vector<std::string> names;
      for (const auto &item : Platform::Tweak::GetItems(bar ? bar->m_bar : nullptr))
        names.push_back(item.m_name);
      return names;
    }

    // TearDown deletes only the engine; the system pointers below are for access and must not be
    // used after it.
    Engine *m_engine = nullptr;
    VantorGraphics *m_graphics = nullptr;
    AntTweakModule *m_tweak = nullptr;
    GizmoEditor *m_gizmo = nullptr;
  };
}
