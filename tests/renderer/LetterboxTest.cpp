/*
 * Checks how a 16:9 picture is fitted into windows of other shapes, first as plain arithmetic and
 * then in rendered pixels. One table of window sizes feeds both: ComputeLetterbox must return its
 * numbers, and a white sprite drawn over the whole fixed screen must fill exactly that rectangle.
 * The remaining tests cover windows with a zero side and a lock that is set before the renderer is
 * initialized.
 */
#include "RendererFixture.h"

#include <cmath>

#include "renderer/Viewport.h"

using DirectVantor::ComputeLetterbox;
using DirectVantor::Letterbox;
using DirectVantor::RenderContext;

namespace RendererTest
{
  namespace
  {
    struct BoxCase
    {
      int width, height;
      bool locked;
      int pictureWidth, pictureHeight;
      float offsetX, offsetY, scaleX, scaleY;
    };

    // Offsets are half the leftover window and scales are picture size over window size. Locked
    // 1600x1200 gives a height of 1600 * 9 / 16 = 900, an offset of (1200 - 900) / 2 = 150 and a
    // scale of 900 / 1200 = 0.75. Unlocked rows fill the window, so they have no offset and scale
    // 1.
    const BoxCase s_boxes[] = {
      {1600, 1200, true, 1600, 900, 0, 150, 1, 0.75f},
      {2560, 1080, true, 1920, 1080, 320, 0, 0.75f, 1},
      {1920, 1080, true, 1920, 1080, 0, 0, 1, 1},
      {1600, 1200, false, 1600, 1200, 0, 0, 1, 1},
      {2560, 1080, false, 2560, 1080, 0, 0, 1, 1},
    };
  }

  TEST(LetterboxArithmetic, PictureSizeOffsetsAndScale)
  {
    for (const BoxCase &c : s_boxes)
    {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.locked ? " locked" : " unlocked"));
      Letterbox box;
      ASSERT_TRUE(ComputeLetterbox(c.width, c.height, c.locked, box));
      EXPECT_EQ(box.viewport.width, c.pictureWidth);
      EXPECT_EQ(box.viewport.height, c.pictureHeight);
      EXPECT_FLOAT_EQ(box.viewport.offsetX, c.offsetX);
      EXPECT_FLOAT_EQ(box.viewport.offsetY, c.offsetY);
      EXPECT_NEAR(box.scaleX, c.scaleX, 1e-5f);
      EXPECT_NEAR(box.scaleY, c.scaleY, 1e-5f);
    }
  }

  // One zero side is enough for refusal, locked or not; the result is tested by the return value
  // alone.
  TEST(LetterboxArithmetic, MinimizedWindowIsRefused)
  {
    Letterbox box;
    EXPECT_FALSE(ComputeLetterbox(0, 1080, true, box));
    EXPECT_FALSE(ComputeLetterbox(1920, 0, true, box));
    EXPECT_FALSE(ComputeLetterbox(0, 0, false, box));
  }

  class LetterboxBands : public RendererSuite
  {
  };

  TEST_F(LetterboxBands, BlackBandsAroundThePicture)
  {
    const DirectVantor::Handle white = Texture("White.png");
    for (const BoxCase &c : s_boxes)
    {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.locked ? " locked" : " unlocked"));
      // Both lock and size are set for each row, so neither is left over from the row before.
      Renderer().SetLetterboxLock(c.locked);
      Renderer().Resize(c.width, c.height);
      Frame(1, 3, true, [&](RenderContext &r) {
        r.SetCurrentLayer(1);
        ScreenSprite(white, 0, 0, 1920, 1080);  // the whole fixed screen
      });
      ReadBack();
      ASSERT_EQ(m_width, c.width);
      ASSERT_EQ(m_height, c.height);
      // The table's offsets are whole numbers, so the casts lose nothing.
      const int x0 = static_cast<int>(c.offsetX), y0 = static_cast<int>(c.offsetY);
      const int x1 = x0 + c.pictureWidth, y1 = y0 + c.pictureHeight;
      EXPECT_TRUE(Near(At(x0 + 1, y0 + 1), {255, 255, 255, 255}));
      EXPECT_TRUE(Near(At(x1 - 2, y1 - 2), {255, 255, 255, 255}));
      if (c.offsetY > 0)
      {
        // The sprite is white, so any of it spilling into a band would show in red alone.
        EXPECT_EQ(Count(0, 0, c.width, y0, [](const Pixel &p) { return p.r > 0; }), 0);
        EXPECT_EQ(Count(0, y1, c.width, c.height, [](const Pixel &p) { return p.r > 0; }), 0);
      }
      if (c.offsetX > 0)
      {
        EXPECT_EQ(Count(0, 0, x0, c.height, [](const Pixel &p) { return p.r > 0; }), 0);
        EXPECT_EQ(Count(x1, 0, c.width, c.height, [](const Pixel &p) { return p.r > 0; }), 0);
      }
    }
  }

  TEST_F(LetterboxBands, ZeroSizeResizeKeepsEverything)
  {
    Renderer().SetLetterboxLock(true);
    Renderer().Resize(1600, 1200);
    // Taken after the valid resize, so the comparison below spans only the zero-sized calls.
    const DirectVantor::Handle layer = Renderer().GetLayerTarget();
    Renderer().Resize(0, 0);
    Renderer().Resize(1600, 0);
    EXPECT_EQ(Renderer().GetViewport().width, 1600);
    EXPECT_EQ(Renderer().GetViewport().height, 900);
    EXPECT_EQ(Renderer().GetLayerTarget(), layer);
    // A zero size let through could divide zero by zero, which gives NaN.
    EXPECT_FALSE(std::isnan(Renderer().GetLetterboxScale().x));
    EXPECT_FLOAT_EQ(Renderer().GetLetterboxScale().y, 0.75f);
    EXPECT_FLOAT_EQ(Renderer().GetWindowScreenCamera()->GetScreenSize().y, 900.0f);
  }
}

namespace RendererTest
{
  // A lock set before the device exists shapes the first picture too: the
  // window gets the size it asked for and no resize follows.
  TEST(LetterboxLock, SetBeforeInitializeShapesTheFirstPicture)
  {
    ASSERT_TRUE(Platform::InitVideo());
    Platform::Window window;
    ASSERT_TRUE(window.Create("renderer test", 1316, 618));
    RenderContext *renderer = DirectVantor::CreateRenderContext();
    ASSERT_NE(renderer, nullptr);
    renderer->SetLetterboxLock(true);
    ASSERT_TRUE(renderer->Initialize(window.GetNative(), 1316.0f, 618.0f));
    // 618 * 16 / 9 is 1098.67, cut to 1098. The offset comes from the uncut width: (1316 -
    // 1098.67) / 2 = 108.67, whereas 1098 would give 109.
    EXPECT_EQ(renderer->GetViewport().width, 1098);
    EXPECT_EQ(renderer->GetViewport().height, 618);
    EXPECT_EQ(static_cast<int>(renderer->GetViewport().offsetX), 108);
    EXPECT_NEAR(renderer->GetLetterboxScale().x, 1098.67f / 1316.0f, 1e-3f);
    // The renderer goes while its window still exists; the window is destroyed at the end of the
    // scope.
    delete renderer;
  }
}
