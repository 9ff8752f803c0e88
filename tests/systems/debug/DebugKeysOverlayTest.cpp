#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "platform/window/Window.h"
#include "renderer/RenderContext.h"
#include "systems/debug/Debug.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/graphics/WindowPicture.h"
#include "systems/input/InputManager.h"

using namespace Framework;
using Framework::Testing::Pixel;

namespace
{
  constexpr int VK_F2_KEY = 113, VK_F3_KEY = 114;

  // The program's systems in their order with the debug keys on, as "-debug"
  // leaves them: key presses arrive as window messages, go through the input
  // system and switch what the debug display draws over an empty picture.
  class DebugKeysOverlay : public testing::Test, protected Testing::WindowPicture
  {
  protected:
    void SetUp() override
    {
      g_WindowActive = true;
      g_DebugKeys = true;
      m_engine = new Engine();
      m_engine->AddSystem(new InputManager());
      m_engine->AddSystem(new GameLogic());
      m_engine->AddSystem(new VantorGraphics(nullptr));
      m_debug = new Debug();
      m_engine->AddSystem(m_debug);
      m_engine->MakeWindow(nullptr, 1, false);
      m_engine->Initialize();
      ASSERT_NE(GRAPHICS, nullptr);
      ASSERT_NE(GRAPHICS->GetRenderer(), nullptr);
    }
    void TearDown() override
    {
      m_engine->Shutdown();
      delete m_engine;
      g_DebugKeys = false;
    }

    void Frame()
    {
      g_WindowActive = true;
      m_engine->Update();
      ASSERT_TRUE(ReadBack());
    }
    // A key pressed for one frame, then released.
    void Tap(int key)
    {
      Platform::PushKeyEvent(key, true);
      Frame();
      Platform::PushKeyEvent(key, false);
      Frame();
    }

    int X(float x) const { return static_cast<int>(GRAPHICS->GetRenderer()->GetViewport().offsetX + x); }
    int Y(float y) const { return static_cast<int>(GRAPHICS->GetRenderer()->GetViewport().offsetY + y); }
    float W() const { return static_cast<float>(GRAPHICS->GetRenderer()->GetViewport().width); }
    float H() const { return static_cast<float>(GRAPHICS->GetRenderer()->GetViewport().height); }
    static bool Lit(Pixel p) { return p.r > 24 || p.g > 24 || p.b > 24; }
    int BarPixels() const { return Count(X(W() / 2 - 300), Y(H() / 4 - 14), X(W() / 2 - 8), Y(H() / 4 + 4), Lit); }
    int FrameRatePixels() const { return Count(X(190), Y(390), X(520), Y(440), Lit); }

    Engine *m_engine = nullptr;
    Debug *m_debug = nullptr;
  };
}

TEST_F(DebugKeysOverlay, F2ShowsTheFrameRateAndF3TheTimingBarsUntilPressedAgain)
{
  Frame();
  EXPECT_EQ(FrameRatePixels(), 0);
  EXPECT_EQ(BarPixels(), 0);

  Tap(VK_F2_KEY);
  EXPECT_TRUE(m_debug->m_showFrameRate);
  EXPECT_GT(FrameRatePixels(), 0);
  EXPECT_EQ(BarPixels(), 0);

  Tap(VK_F3_KEY);
  EXPECT_TRUE(m_debug->m_showTimings);
  EXPECT_GT(BarPixels(), 0);
  EXPECT_GT(FrameRatePixels(), 0);

  Tap(VK_F2_KEY);
  Tap(VK_F3_KEY);
  EXPECT_EQ(FrameRatePixels(), 0);
  EXPECT_EQ(BarPixels(), 0);
}

TEST_F(DebugKeysOverlay, WithoutTheDebugSwitchTheKeysDrawNothing)
{
  g_DebugKeys = false;
  Tap(VK_F2_KEY);
  Tap(VK_F3_KEY);
  EXPECT_FALSE(m_debug->m_showFrameRate);
  EXPECT_FALSE(m_debug->m_showTimings);
  EXPECT_EQ(FrameRatePixels(), 0);
  EXPECT_EQ(BarPixels(), 0);
}
