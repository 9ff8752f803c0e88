#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "platform/tweak/Tweak.h"
#include "platform/window/Window.h"
#include "renderer/RenderContext.h"
#include "systems/anttweak/AntTweakModule.h"
#include "systems/debug/Debug.h"
#include "systems/editor/EditorBar.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/graphics/WindowPicture.h"
#include "systems/input/InputManager.h"
#include "types/space/GameSpace.h"

#include <algorithm>
#include <climits>

using namespace Framework;
using Framework::Testing::Pixel;

namespace
{
  constexpr int VK_F2_KEY = 113, VK_F3_KEY = 114, VK_F7_KEY = 118;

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
      // The editor's systems come after the debug display, as "-editor" adds them.
      if (m_editor)
      {
        g_EditorMode = true;
        m_engine->AddSystem(new AntTweakModule());
      }
      m_engine->MakeWindow(nullptr, 1, false);
      m_engine->Initialize();
      ASSERT_NE(GRAPHICS, nullptr);
      ASSERT_NE(GRAPHICS->GetRenderer(), nullptr);
      if (m_editor)
        CreateEditorBar();
    }
    void TearDown() override
    {
      m_engine->Shutdown();
      delete m_engine;
      g_DebugKeys = false;
      g_EditorMode = false;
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
    // The bar's segments together are 300 pixels long and end 4 left of the
    // middle, 24 high from 16 above a quarter down: its middle row, short of
    // the ends, is lit all along, which the legend's squares and text never are.
    static constexpr int BAR_ROW_LENGTH = 285;  // x from W / 2 - 296 to W / 2 - 12
    int BarRowPixels() const
    {
      const int y = Y(H() / 4 - 4);
      return Count(X(W() / 2 - 296), y, X(W() / 2 - 12), y, Lit);
    }

    // The box around the pixels that differ from an earlier picture.
    struct Box
    {
      int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
      int Height() const { return bottom >= top ? bottom - top + 1 : 0; }
    };
    Box Changed(const std::vector<uint8_t> &before) const
    {
      Box box;
      for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
        {
          const size_t at = (static_cast<size_t>(y) * m_width + x) * 4;
          if (before[at] == m_pixels[at] && before[at + 1] == m_pixels[at + 1] && before[at + 2] == m_pixels[at + 2])
            continue;
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x);
          box.bottom = std::max(box.bottom, y);
        }
      return box;
    }

    Engine *m_engine = nullptr;
    Debug *m_debug = nullptr;
    bool m_editor = false;
  };

  class DebugKeysOverlayInTheEditor : public DebugKeysOverlay
  {
  protected:
    DebugKeysOverlayInTheEditor() { m_editor = true; }
  };

  struct WindowCase
  {
    const char *name;
    int width, height;
    bool editor;
    int offsetX, offsetY;  // where the 16:9 picture lies in the window
  };
  // Named in the test's listing by its name rather than its bytes.
  void PrintTo(const WindowCase &c, std::ostream *out) { *out << c.name; }

  // The same keys in a window whose picture is letterboxed, and in the editor.
  class DebugKeysOverlayIn : public DebugKeysOverlay, public testing::WithParamInterface<WindowCase>
  {
  protected:
    DebugKeysOverlayIn() { m_editor = GetParam().editor; }
  };
}

// The overlay is laid out on the picture and drawn inside it: switching it on
// changes no pixel of the bars around the picture, and the frame rate and the
// timing bar lie where a full window has them, measured from the picture's
// corner and size. The editor (its flag on, its bar drawn) shows it too.
TEST_P(DebugKeysOverlayIn, TheFrameRateAndTimingBarsAreDrawnInsideThePicture)
{
  const WindowCase &c = GetParam();
  ResizeMessage resize(static_cast<float>(c.width), static_cast<float>(c.height));
  m_engine->SystemMessage(&resize);
  Frame();
  Frame();
  ASSERT_EQ(m_width, c.width);
  ASSERT_EQ(m_height, c.height);
  const DirectVantor::Viewport &view = GRAPHICS->GetRenderer()->GetViewport();
  ASSERT_EQ(static_cast<int>(view.offsetX), c.offsetX);
  ASSERT_EQ(static_cast<int>(view.offsetY), c.offsetY);
  EXPECT_EQ(g_Engine->m_editing, c.editor);
  const std::vector<uint8_t> before = m_pixels;
  EXPECT_EQ(FrameRatePixels(), 0);
  EXPECT_EQ(BarPixels(), 0);

  Tap(VK_F2_KEY);
  Tap(VK_F3_KEY);
  EXPECT_TRUE(m_debug->m_showFrameRate);
  EXPECT_TRUE(m_debug->m_showTimings);
  EXPECT_GT(FrameRatePixels(), 0);
  EXPECT_EQ(BarRowPixels(), BAR_ROW_LENGTH);
  int changedInside = 0, changedOutside = 0;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x)
    {
      const size_t at = (static_cast<size_t>(y) * m_width + x) * 4;
      if (before[at] == m_pixels[at] && before[at + 1] == m_pixels[at + 1] && before[at + 2] == m_pixels[at + 2])
        continue;
      const bool inside = x >= c.offsetX && x < c.offsetX + view.width && y >= c.offsetY && y < c.offsetY + view.height;
      ++(inside ? changedInside : changedOutside);
    }
  EXPECT_GT(changedInside, 0);
  EXPECT_EQ(changedOutside, 0);

  Tap(VK_F2_KEY);
  Tap(VK_F3_KEY);
  EXPECT_EQ(FrameRatePixels(), 0);
  EXPECT_EQ(BarPixels(), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, DebugKeysOverlayIn,
                         testing::Values(WindowCase{"Letterboxed", 1600, 1200, false, 0, 150},
                                         WindowCase{"PillarBoxed", 1920, 800, false, 248, 0},
                                         WindowCase{"Editor", 1920, 1080, true, 0, 0},
                                         WindowCase{"EditorLetterboxed", 1600, 1200, true, 0, 150}),
                         [](const testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.name); });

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

// The input page reads as text: it starts at its corner, a quarter in from the
// left and a little above the middle, and runs right and down from there, as
// the audio and physics pages do; turned over it would run left and up.
TEST_F(DebugKeysOverlay, F7ShowsTheInputPageUpright)
{
  const float x = W() / 4, y = H() / 2 - 100;
  auto after = [&] { return Count(X(x), Y(y), X(x + 300), Y(y + 60), Lit); };
  auto before = [&] { return Count(X(x - 300), Y(y - 60), X(x - 2), Y(y - 2), Lit); };
  Frame();
  EXPECT_EQ(after(), 0);
  Tap(VK_F7_KEY);
  ASSERT_EQ(m_debug->m_page, Debug::PAGE_INPUT);
  EXPECT_NE(m_debug->m_pageText.find("Right Trigger 0.00"), std::string::npos) << m_debug->m_pageText;
  EXPECT_GT(after(), 0);
  EXPECT_EQ(before(), 0);
  Tap(VK_F7_KEY);
  EXPECT_EQ(after(), 0);
}

// The frame-rate line is large enough to read at a glance: its letters stand
// some 20 pixels tall, twice the size of the pages' text.
TEST_F(DebugKeysOverlay, TheFrameRateLineIsLargeEnoughToRead)
{
  Frame();
  Frame();
  const std::vector<uint8_t> before = m_pixels;
  Tap(VK_F2_KEY);
  const Box text = Changed(before);
  EXPECT_GE(text.Height(), 16);
  EXPECT_GE(text.left, X(190));
  EXPECT_LE(text.right - text.left, 400);
}

namespace
{
  // The editor with spaces open, in windows of several shapes.
  class DebugKeysOverlayWithSpaceBars : public DebugKeysOverlayIn
  {
  };

  bool Overlap(int left, int top, int right, int bottom, const Platform::Tweak::BarInfo &bar)
  {
    return left < bar.m_x + bar.m_width && right >= bar.m_x && top < bar.m_y + bar.m_height && bottom >= bar.m_y;
  }
}

// A space's bar opens at (225, 16), right of the editor's bar and across the
// frame rate's usual line; a second one, moved, lies across the line further
// right. The line stands where no open bar covers any of it, whatever the
// window's shape: it is placed on the picture, the bars on the window.
TEST_P(DebugKeysOverlayWithSpaceBars, TheFrameRateStandsWhereNoOpenBarCoversIt)
{
  const WindowCase &c = GetParam();
  ResizeMessage resize(static_cast<float>(c.width), static_cast<float>(c.height));
  m_engine->SystemMessage(&resize);
  GameSpace *arena = m_engine->CreateSpace("Arena");
  arena->SetPaused(true);
  arena->OpenTweakBar();
  GameSpace *hud = m_engine->CreateSpace("Hud");
  hud->SetPaused(true);
  hud->OpenTweakBar();
  AntTweak::TBar *moved = g_AntTweak->GetBar(hud->m_tweakHandle);
  ASSERT_NE(moved, nullptr);
  moved->SetPosition(X(480), Y(380));
  Frame();
  Frame();
  ASSERT_EQ(m_width, c.width);
  std::vector<Platform::Tweak::BarInfo> bars;
  for (int i = 0; i < g_AntTweak->BarCount(); ++i)
    bars.push_back(Platform::Tweak::GetBarInfo(g_AntTweak->BarAt(static_cast<std::uint32_t>(i))->m_bar));
  ASSERT_EQ(bars.size(), 3u);
  const Platform::Tweak::BarInfo &first = bars[1];
  ASSERT_EQ(first.m_x, 225);
  ASSERT_EQ(first.m_y, 16);
  ASSERT_GT(first.m_width, 0);

  const std::vector<uint8_t> before = m_pixels;
  Tap(VK_F2_KEY);
  ASSERT_TRUE(m_debug->m_showFrameRate);
  const Box text = Changed(before);
  ASSERT_GE(text.Height(), 16);
  for (const Platform::Tweak::BarInfo &bar : bars)
    EXPECT_FALSE(Overlap(text.left, text.top, text.right, text.bottom, bar))
      << bar.m_name << " at " << bar.m_x << ", " << bar.m_y << " " << bar.m_width << "x" << bar.m_height
      << " covers the line at " << text.left << ", " << text.top << " to " << text.right << ", " << text.bottom;
  EXPECT_LE(text.right, X(W()));
  EXPECT_LE(text.bottom, Y(H()));
}

INSTANTIATE_TEST_SUITE_P(Windows, DebugKeysOverlayWithSpaceBars,
                         testing::Values(WindowCase{"Editor", 1920, 1080, true, 0, 0},
                                         WindowCase{"EditorLetterboxed", 1600, 1200, true, 0, 150},
                                         WindowCase{"EditorSmall", 1316, 618, true, 109, 0}),
                         [](const testing::TestParamInfo<WindowCase> &info) { return std::string(info.param.name); });

// In the editor the frame rate would lie under the editor's bar, which covers
// the top-left corner; it stands to the right of the bar instead, where every
// pixel of it shows.
TEST_F(DebugKeysOverlayInTheEditor, TheFrameRateStandsRightOfTheEditorsBar)
{
  Frame();
  Frame();
  ASSERT_NE(g_AntTweak, nullptr);
  AntTweak::TBar *editorBar = g_AntTweak->GetBar(g_EditorBarHandle);
  ASSERT_NE(editorBar, nullptr);
  const Platform::Tweak::BarInfo bar = Platform::Tweak::GetBarInfo(editorBar->m_bar);
  ASSERT_GT(bar.m_width, 0);
  ASSERT_GT(bar.m_y + bar.m_height, Y(400)) << "the bar reaches down past the frame rate's line";
  const std::vector<uint8_t> before = m_pixels;
  Tap(VK_F2_KEY);
  const Box text = Changed(before);
  ASSERT_GT(text.Height(), 0);
  EXPECT_GE(text.left, bar.m_x + bar.m_width);
  EXPECT_GE(text.Height(), 16);
  EXPECT_GT(FrameRatePixels(), 0);
}
