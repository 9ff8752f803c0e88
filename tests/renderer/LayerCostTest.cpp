#include "RendererFixture.h"

using DirectVantor::Handle;
using DirectVantor::RenderContext;

namespace RendererTest
{
  namespace
  {
    class LayerCost : public RendererSuite
    {
    protected:
      // Device draws of one lit frame with a sprite on each of the given layers.
      static uint32_t DrawsWithSpritesOn(Handle texture, std::initializer_list<int> layers, bool withLight);
    };

    uint32_t LayerCost::DrawsWithSpritesOn(Handle texture, std::initializer_list<int> layers, bool withLight)
    {
      RenderContext &r = Renderer();
      // Every light is drawn: none is kept from the frame before.
      for (uint32_t layer = 0; layer < RenderContext::kLayers; ++layer)
        r.ClearRenderTarget(r.GetLightTarget(layer), 0.0f, 0.0f, 0.0f, 0.0f);
      r.ClearFrame();
      r.SetCamState(0);
      r.StartBatches(3, false);
      for (int layer : layers)
      {
        r.SetCurrentLayer(layer);
        r.SetPosition(0.0f, 0.0f, 0.0f);
        r.SetObjectScale(1.0f, 1.0f);
        r.DrawSprite(texture);
        if (withLight)
          r.AddPointLight(0.0f, 0.0f, 0.0f, 255.0f, 255.0f, 255.0f, 1.0f, 0.01f, 0.01f, 0.01f);
      }
      r.EndPass();
      return r.GetFrameStats().drawCalls;
    }
  }

  // A layer with nothing in it costs no draw at all, lit or not; each layer
  // with sprites after the first costs the same, so the frame grows with the
  // layers in use.
  TEST_F(LayerCost, EmptyLayersCostNothing)
  {
    const Handle red = Texture(kRed);
    EXPECT_EQ(DrawsWithSpritesOn(red, {}, false), 0u);
    // Lights alone show nothing: no passes for them either.
    RenderContext &r = Renderer();
    r.ClearFrame();
    r.SetCamState(0);
    r.StartBatches(3, false);
    r.SetCurrentLayer(1);
    r.AddPointLight(0.0f, 0.0f, 0.0f, 255.0f, 255.0f, 255.0f, 1.0f, 0.01f, 0.01f, 0.01f);
    r.EndPass();
    EXPECT_EQ(r.GetFrameStats().drawCalls, 0u);
    EXPECT_TRUE(r.GetLights(1).empty()) << "the light list is still emptied";
    // Nor do light sprites, even after a lit layer was laid on: none of them
    // reaches the picture.
    Frame(0, 3, false, [&](RenderContext &context) {
      context.SetCurrentLayer(0);
      context.SetPosition(0.0f, 0.0f, 0.0f);
      context.SetObjectScale(1.0f, 1.0f);
      context.DrawSprite(red);
      context.AddPointLight(0.0f, 0.0f, 0.0f, 255.0f, 255.0f, 255.0f, 1.0f, 0.01f, 0.01f, 0.01f);
      context.SetCurrentLayer(2);
      context.SetPosition(0.0f, 0.0f, 0.0f);
      context.SetObjectScale(40.0f, 40.0f);
      context.DrawLightSprite(red, false);
    });
    ReadBack();
    EXPECT_TRUE(Near(At(100, 100), Pixel{0, 0, 0, 255})) << "a lone light sprite was drawn onto the picture";

    // The first lit layer is drawn on the blank picture itself, so it costs
    // its own count; each later one is laid on through the layer target.
    const uint32_t first = DrawsWithSpritesOn(red, {1}, true);
    EXPECT_GT(first, 0u);
    EXPECT_EQ(DrawsWithSpritesOn(red, {0}, true), first);
    const uint32_t two = DrawsWithSpritesOn(red, {0, 1}, true);
    EXPECT_GT(two, first);
    EXPECT_EQ(DrawsWithSpritesOn(red, {0, 1, 2}, true), first + 2 * (two - first));
  }

  // Skipping empty layers leaves the picture as it was: a sprite on the
  // middle layer alone shows where it is drawn.
  TEST_F(LayerCost, SkippedLayersKeepThePicture)
  {
    const Handle red = Texture(kRed);
    Frame(0, 3, true, [&](RenderContext &r) {
      r.SetCurrentLayer(1);
      r.SetPosition(0.0f, 0.0f, 0.0f);
      r.SetObjectScale(1.0f, 1.0f);
      r.DrawSprite(red);
    });
    ReadBack();
    EXPECT_TRUE(Near(At(960, 540), Pixel{255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(100, 100), Pixel{0, 0, 0, 255}));
  }
}

namespace RendererTest
{
  namespace
  {
    class UnlitLayers : public RendererSuite
    {
    };
  }

  // Unlit layers go straight onto the picture: each costs only its sprite
  // draws, and half-transparent sprites of several layers and passes still
  // stack as they would through a layer target.
  TEST_F(UnlitLayers, DrawOntoThePictureAndStackAsComposited)
  {
    const Handle blue = Texture(kBlue);
    const Handle half = Texture(kHalfRed);
    RenderContext &r = Renderer();
    r.ClearFrame();
    r.SetCamState(1);
    r.StartBatches(3, true);
    r.SetCurrentLayer(0);
    ScreenSprite(blue, 0, 0, 200, 200);
    r.SetCurrentLayer(2);
    ScreenSprite(half, 100, 0, 100, 200);
    r.EndPass();
    r.SetCamState(2);
    r.StartBatches(2, true);
    r.SetCurrentLayer(1);
    ScreenSprite(half, 150, 0, 100, 200);
    r.EndPass();
    const DirectVantor::FrameStats stats = r.GetFrameStats();
    EXPECT_EQ(stats.drawCalls, stats.spriteDrawCalls) << "no clear-and-composite passes for unlit layers";
    EXPECT_EQ(stats.spriteDrawCalls, 3u);

    ReadBack();
    EXPECT_TRUE(Near(At(50, 100), Pixel{0, 0, 255, 255}));
    EXPECT_TRUE(Near(At(120, 100), Pixel{128, 0, 127, 255}));
    EXPECT_TRUE(Near(At(170, 100), Pixel{192, 0, 63, 255}));
    EXPECT_TRUE(Near(At(220, 100), Pixel{128, 0, 0, 255}));
    EXPECT_TRUE(Near(At(300, 100), Pixel{0, 0, 0, 255}));
  }
}

namespace RendererTest
{
  namespace
  {
    class LightlessLayers : public RendererSuite
    {
    };
  }

  // A lit layer without any light shows its sprites black: over a lit layer
  // it darkens the picture by its alpha squared (the multiply's alpha), and
  // over the untouched picture it costs nothing at all.
  TEST_F(LightlessLayers, DarkenWhatIsUnderAndCostNothingOverBlack)
  {
    const Handle blue = Texture(kBlue);
    const Handle half = Texture(kHalfRed);
    RenderContext &r = Renderer();
    // The light moves between the frames compared, so each draws its own.
    auto frame = [&](bool withFirst, float lightX = 0.0f) {
      r.ClearFrame();
      r.SetCamState(1);
      r.StartBatches(3, false);
      r.SetCurrentLayer(0);
      if (withFirst)
        ScreenSprite(half, 0, 0, 200, 200);  // first, over the clear's black
      r.SetCurrentLayer(1);
      ScreenSprite(blue, 0, 300, 400, 200);
      r.AddPointLight(lightX, 0.0f, 1.0f, 255.0f, 255.0f, 255.0f, 100.0f, 0.0f, 0.0f, 0.0f);
      r.SetCurrentLayer(2);
      ScreenSprite(half, 100, 300, 100, 200);
      ScreenSprite(blue, 300, 300, 50, 200);
      r.EndPass();
      return r.GetFrameStats().drawCalls;
    };
    const uint32_t withFirst = frame(true, 1.0f);
    EXPECT_EQ(withFirst, frame(false)) << "the lightless first layer costs no draw";
    frame(true);

    ReadBack();
    EXPECT_TRUE(Near(At(100, 100), Pixel{0, 0, 0, 255}));
    EXPECT_TRUE(Near(At(50, 400), Pixel{0, 0, 255, 255}));
    EXPECT_TRUE(Near(At(150, 400), Pixel{0, 0, 191, 255})) << "half alpha, squared: a quarter darker";
    EXPECT_TRUE(Near(At(320, 400), Pixel{0, 0, 0, 255})) << "opaque: black";
    EXPECT_TRUE(Near(At(380, 400), Pixel{0, 0, 255, 255}));
  }
}

namespace RendererTest
{
  namespace
  {
    class LitRegions : public RendererSuite
    {
    };
  }

  // A lit layer's passes cover only where its sprites are: what an earlier
  // frame left in the layer and light targets elsewhere never shows, and a
  // layer whose sprites all lie outside the picture costs nothing.
  TEST_F(LitRegions, OnlyWhereTheSpritesAre)
  {
    const Handle blue = Texture(kBlue);
    RenderContext &r = Renderer();
    auto lit = [&](float x, float y, float w, float h) {
      r.ClearFrame();
      r.SetCamState(1);
      r.StartBatches(3, false);
      r.SetCurrentLayer(1);
      ScreenSprite(blue, x, y, w, h);
      r.AddPointLight(0.0f, 0.0f, 1.0f, 255.0f, 255.0f, 255.0f, 100.0f, 0.0f, 0.0f, 0.0f);
      r.EndPass();
    };
    lit(0, 0, 1920, 1080);  // fills both targets
    lit(500, 500, 40, 40);
    ReadBack();
    EXPECT_TRUE(Near(At(520, 520), Pixel{0, 0, 255, 255}));
    EXPECT_TRUE(Near(At(100, 100), Pixel{0, 0, 0, 255}));
    EXPECT_TRUE(Near(At(498, 520), Pixel{0, 0, 0, 255}));
    EXPECT_TRUE(Near(At(560, 560), Pixel{0, 0, 0, 255}));
    EXPECT_EQ(Count(0, 0, 1920, 1080, [](const Pixel &p) { return p.b > 0; }), 40 * 40);

    lit(3000, 2000, 40, 40);
    EXPECT_EQ(r.GetFrameStats().drawCalls, 0u);
  }

  struct RegionCase
  {
    const char *name;
    std::vector<Platform::Rect> bounds;
    std::vector<Platform::Rect> expected;
    bool whole;
  };

  TEST(LayerRegion, CoversTheSpritesInWholeTiles)
  {
    const RegionCase cases[] = {
      {"nothing", {}, {}, false},
      {"outside", {{-100, -100, -10, -10}, {2000, 0, 2100, 50}}, {}, false},
      {"one tile", {{40, 40, 50, 50}}, {{32, 32, 64, 64}}, false},
      {"clamped at the edge", {{1900, 1070, 2000, 1200}}, {{1888, 1056, 1920, 1080}}, false},
      {"two apart", {{0, 0, 10, 10}, {100, 0, 110, 10}}, {{0, 0, 32, 32}, {96, 0, 128, 32}}, false},
      {"a column grows down", {{0, 0, 10, 100}}, {{0, 0, 32, 128}}, false},
      {"an L is two", {{0, 0, 10, 100}, {0, 90, 100, 100}}, {{0, 0, 32, 64}, {0, 64, 128, 128}}, false},
      {"everything", {{-5, -5, 1925, 1085}}, {{0, 0, 1920, 1080}}, true},
    };
    DirectVantor::LayerRegion region;
    for (const RegionCase &c : cases)
    {
      SCOPED_TRACE(c.name);
      region.Build(c.bounds, 1920, 1080);
      ASSERT_EQ(region.Rects().size(), c.expected.size());
      for (size_t i = 0; i < c.expected.size(); ++i)
      {
        const Platform::Rect &a = region.Rects()[i], &e = c.expected[i];
        EXPECT_EQ(a.left, e.left);
        EXPECT_EQ(a.top, e.top);
        EXPECT_EQ(a.right, e.right);
        EXPECT_EQ(a.bottom, e.bottom);
      }
      EXPECT_EQ(region.IsWhole(), c.whole);
      EXPECT_EQ(region.Empty(), c.expected.empty());
    }
  }

  // Too many pieces become their bounding rectangle, which still covers all.
  TEST(LayerRegion, ManyPiecesBecomeTheirBounds)
  {
    std::vector<Platform::Rect> bounds;
    for (int i = 0; i < 300; ++i)
    {
      const int x = (i % 30) * 64, y = (i / 30) * 64;
      bounds.push_back({x, y, x + 8, y + 8});
    }
    DirectVantor::LayerRegion region;
    region.Build(bounds, 1920, 1080);
    ASSERT_EQ(region.Rects().size(), 1u);
    const Platform::Rect &box = region.Rects()[0];
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 1888);
    EXPECT_EQ(box.bottom, 608);
  }

  // Cutting a lit layer's passes to its sprites changes no pixel, with the
  // light target texel for texel or stretched over another picture size: a
  // fully transparent sprite over the whole picture, which shows nothing but
  // makes the passes cover everything, leaves the same picture.
  TEST_F(LitRegions, CutPassesLeaveThePictureAsWholeOnes)
  {
    const Handle red = Texture(kRed), blue = Texture(kBlue), half = Texture(kHalfRed), white = Texture("White.png");
    RenderContext &r = Renderer();
    auto scene = [&](bool wholeCover) {
      r.ClearFrame();
      r.SetCamState(0);
      r.StartBatches(3, false);
      r.SetCurrentLayer(1);
      if (wholeCover)
      {
        r.SetColor(1, 1, 1, 0);
        r.SetPosition(0, 0, 0);
        r.SetObjectScale(1920, 1080);
        r.DrawSprite(white);
        r.SetColor(1, 1, 1, 1);
      }
      const float places[][4] = {{-700, 300, 3, 2}, {-200, -100, 1.5f, 4}, {400, 250, 2, 2}, {650, -380, 5, 1}};
      int n = 0;
      for (const auto &p : places)
      {
        r.SetPosition(p[0], p[1], 0);
        r.SetObjectScale(p[2], p[3]);
        r.SetRotation(0.2f * static_cast<float>(n));
        r.DrawSprite(n % 3 == 0 ? red : n % 3 == 1 ? blue : half);
        ++n;
      }
      r.SetRotation(0.0f);
      r.SetPosition(300, 200, 0);
      r.SetObjectScale(400, 300);
      r.SetColor(0.4f, 0.4f, 0.6f, 1.0f);
      r.DrawLightSprite(white, false);
      r.SetColor(1, 1, 1, 1);
      r.AddPointLight(-300, 100, 0, 255, 230, 200, 1, 0.01f, 0.01f, 0.002f);
      r.AddPointLight(500, -300, 0, 80, 120, 255, 1, 0.01f, 0.01f, 0.001f);
      r.EndPass();
    };
    const int sizes[][2] = {{1920, 1080}, {1600, 900}, {1280, 1024}};
    for (const auto &size : sizes)
    {
      SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
      r.SetLetterboxLock(true);
      r.Resize(size[0], size[1]);
      scene(true);
      ReadBack();
      const std::vector<uint8_t> whole = m_pixels;
      scene(false);
      ReadBack();
      ASSERT_EQ(m_pixels.size(), whole.size());
      size_t differing = 0;
      for (size_t i = 0; i < whole.size(); ++i)
        differing += m_pixels[i] != whole[i];
      EXPECT_EQ(differing, 0u);
      EXPECT_GT(Count(0, 0, m_width, m_height, [](const Pixel &p) { return p.r > 30 || p.b > 30; }), 2000);
    }
    r.Resize(1920, 1080);
  }
}
