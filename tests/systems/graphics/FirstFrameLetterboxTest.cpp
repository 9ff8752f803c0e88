// A window that gets the size it asked for hears no resize, so the picture's
// shape must not wait for one: from the first frame it is 16:9 inside the
// window, with black bands where the window is wider or taller.
#include <gtest/gtest.h>

#include <algorithm>

#include "WindowPicture.h"
#include "engine/core/Engine.h"
#include "engine/window/Window32.h"
#include "renderer/RenderContext.h"
#include "systems/graphics/VantorGraphics.h"
#include "types/space/GameSpace.h"

using namespace Framework;

namespace
{
  // A white world sprite of w x h units at the centre, in the given colour;
  // lit, under a white light as large.
  void DrawCentred(float w, float h, float r, float g, float b)
  {
    const DirectVantor::Handle white = GRAPHICS->LoadTexture("White.png");
    const Vec2 size = GRAPHICS->GetTextureSize(white);
    if (size.x <= 0.0f || size.y <= 0.0f)
      return;
    GRAPHICS->SetPosition(0.0f, 0.0f, 0.0f);
    GRAPHICS->SetObjectScale(w / size.x, h / size.y);
    GRAPHICS->SetColor(r, g, b, 1.0f);
    GRAPHICS->DrawSprite(white);
    GRAPHICS->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    GRAPHICS->DrawLightSprite(white, false);
  }

  // The whole 1920 x 1080 world picture in white, and over it a red square of
  // 400 world units: a stretched picture draws the square as an oblong.
  void DrawPicture() { DrawCentred(1920.0f, 1080.0f, 1.0f, 1.0f, 1.0f); }
  void DrawSquare() { DrawCentred(400.0f, 400.0f, 1.0f, 0.0f, 0.0f); }

  bool PictureLit(Testing::Pixel p) { return p.r > 30 || p.g > 30 || p.b > 30; }
  bool SquareRed(Testing::Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; }

  struct WindowCase
  {
    int width, height;
    // The editor's unlit picture, or the game's lit one.
    bool editing;
    // The picture as a resize to this size gives it.
    int pictureWidth, pictureHeight;
    int offsetX, offsetY;
  };

  // The editor's window on a 1366 x 768 screen (wider than 16:9), and one
  // taller than 16:9.
  const WindowCase s_windows[] = {
    {1316, 618, true, 1098, 618, 108, 0},
    {1316, 618, false, 1098, 618, 108, 0},
    {1200, 900, false, 1200, 675, 0, 112},
  };
}

TEST(FirstFrameLetterbox, PictureIsSixteenByNineWithoutAResize)
{
  for (const WindowCase &c : s_windows)
  {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.editing ? " editing" : " lit"));
    g_WindowActive = true;
    Engine *engine = new Engine();
    VantorGraphics *graphics = new VantorGraphics(nullptr);
    engine->AddSystem(graphics);
    // The window made at the size it asks for; no window event follows.
    ASSERT_TRUE(engine->m_window->m_handle.Create(Window32::s_caption, c.width, c.height));
    engine->Initialize();
    engine->m_editing = c.editing;
    engine->m_editorLight = false;
    DirectVantor::RenderContext *renderer = graphics->GetRenderer();
    ASSERT_NE(renderer, nullptr);

    const DirectVantor::Viewport &view = renderer->GetViewport();
    EXPECT_EQ(view.width, c.pictureWidth);
    EXPECT_EQ(view.height, c.pictureHeight);
    EXPECT_EQ(static_cast<int>(view.offsetX), c.offsetX);
    EXPECT_EQ(static_cast<int>(view.offsetY), c.offsetY);
    EXPECT_EQ(static_cast<int>(renderer->GetWindowScreenCamera()->GetScreenSize().x), c.pictureWidth);

    GameSpace *space = engine->CreateSpace("picture");
    GameObject *owner = space->CreateEmptyObject();
    space->GetHooks().Connect("Draw", owner->m_self, BindFunction<&DrawPicture>());
    space->GetHooks().Connect("PostDraw", owner->m_self, BindFunction<&DrawSquare>());
    // The first frame the program presents.
    space->m_started = true;
    graphics->Update(0.0167f);
    Testing::WindowPicture picture;
    ASSERT_TRUE(picture.ReadBack());
    ASSERT_EQ(picture.m_width, c.width);
    ASSERT_EQ(picture.m_height, c.height);

    // The bands are black, the picture inside them lit to its edges.
    const int x0 = c.offsetX, y0 = c.offsetY;
    const int x1 = x0 + c.pictureWidth - 1, y1 = y0 + c.pictureHeight - 1;
    if (x0 > 0)
    {
      EXPECT_EQ(picture.Count(0, 0, x0 - 2, c.height - 1, PictureLit), 0);
      EXPECT_EQ(picture.Count(x1 + 2, 0, c.width - 1, c.height - 1, PictureLit), 0);
    }
    if (y0 > 0)
    {
      EXPECT_EQ(picture.Count(0, 0, c.width - 1, y0 - 2, PictureLit), 0);
      EXPECT_EQ(picture.Count(0, y1 + 2, c.width - 1, c.height - 1, PictureLit), 0);
    }
    EXPECT_TRUE(PictureLit(picture.At(x0 + 2, y0 + 2)));
    EXPECT_TRUE(PictureLit(picture.At(x1 - 2, y1 - 2)));

    // The square is as wide as it is high, at the picture's scale.
    int left = c.width, right = -1, top = c.height, bottom = -1;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        if (SquareRed(picture.At(x, y)))
        {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, left);
    const int side = 400 * c.pictureHeight / 1080;
    EXPECT_NEAR(right - left + 1, side, 3);
    EXPECT_NEAR(bottom - top + 1, side, 3);

    engine->Shutdown();
    delete engine;
  }
}
