#include "RendererFixture.h"

using DirectVantor::Handle;
using DirectVantor::RenderContext;

namespace RendererTest
{
  namespace
  {
    const Pixel kBlack{0, 0, 0, 255};
    const Pixel kRedPixel{255, 0, 0, 255};
    const Pixel kBluePixel{0, 0, 255, 255};

    class Drawing : public RendererSuite
    {
    };

    struct CoverCase
    {
      const char *name;
      int camState;
      float x, y, z, w, h;  // draw state
      int left, top, right, bottom;  // covered pixels [left, right) x [top, bottom)
    };

    // A 50x25 texture: screen states take the corner and pixel size; the world
    // state takes the centre and a scale of the texture's own size.
    const CoverCase s_cover[] = {
      {"screen corner and size", 1, 100, 50, 0, 200, 100, 100, 50, 300, 150},
      {"window screen camera", 2, 10, 20, 0, 50, 25, 10, 20, 60, 45},
      {"world centre, texture size", 0, 0, 0, 0, 1, 1, 935, 528, 985, 552},
      {"world offset, doubled", 0, 100, -100, 0, 2, 2, 1010, 615, 1110, 665},
    };
  }

  TEST_F(Drawing, SpriteCoversItsPixels)
  {
    const Handle red = Texture(kRed);
    for (const CoverCase &c : s_cover)
    {
      SCOPED_TRACE(c.name);
      Frame(c.camState, 3, true, [&](RenderContext &r) {
        r.SetCurrentLayer(1);
        r.SetPosition(c.x, c.y, c.z);
        r.SetObjectScale(c.w, c.h);
        r.DrawSprite(red);
      });
      ReadBack();
      EXPECT_TRUE(Near(At(c.left, c.top), kRedPixel));
      EXPECT_TRUE(Near(At(c.right - 1, c.bottom - 1), kRedPixel));
      EXPECT_TRUE(Near(At(c.left - 2, c.top), kBlack));
      EXPECT_TRUE(Near(At(c.right + 1, c.bottom), kBlack));
      EXPECT_TRUE(Near(At(c.left, c.top - 2), kBlack));
      const int covered = Count(c.left - 3, c.top - 3, c.right + 3, c.bottom + 3,
                                [](const Pixel &p) { return p.r > 128; });
      EXPECT_NEAR(covered, (c.right - c.left) * (c.bottom - c.top), (c.right - c.left + c.bottom - c.top) * 2);
    }
  }

  TEST_F(Drawing, SmallerDepthDrawsInFront)
  {
    const Handle red = Texture(kRed), blue = Texture(kBlue);
    struct Case
    {
      float redZ, blueZ;
      bool redFirst;
      Pixel expected;
    };
    const Case cases[] = {
      {0.2f, 0.1f, true, kBluePixel},
      {0.2f, 0.1f, false, kBluePixel},
      {0.1f, 0.2f, true, kRedPixel},
      {0.5f, 0.5f, true, kBluePixel},  // equal depth: the later draw stays on top
      {0.5f, 0.5f, false, kRedPixel},
    };
    for (const Case &c : cases)
    {
      Frame(1, 3, true, [&](RenderContext &r) {
        r.SetCurrentLayer(1);
        auto drawRed = [&] { ScreenSprite(red, 100, 100, 200, 200, c.redZ); };
        auto drawBlue = [&] { ScreenSprite(blue, 150, 150, 200, 200, c.blueZ); };
        if (c.redFirst)
          drawRed(), drawBlue();
        else
          drawBlue(), drawRed();
      });
      ReadBack();
      EXPECT_TRUE(Near(At(200, 200), c.expected)) << c.redZ << " " << c.blueZ << " " << c.redFirst;
      EXPECT_TRUE(Near(At(120, 120), kRedPixel));
      EXPECT_TRUE(Near(At(330, 330), kBluePixel));
    }
  }

  TEST_F(Drawing, LaterLayerLiesOverEarlierOne)
  {
    const Handle red = Texture(kRed), blue = Texture(kBlue);
    Frame(1, 3, true, [&](RenderContext &r) {
      r.SetCurrentLayer(2);
      ScreenSprite(blue, 100, 100, 100, 100, 0.0f);
      r.SetCurrentLayer(0);
      ScreenSprite(red, 100, 100, 100, 100, -50.0f);  // nearer, but on a lower layer
    });
    ReadBack();
    EXPECT_TRUE(Near(At(150, 150), kBluePixel));
  }

  TEST_F(Drawing, TextLiesOverSpriteOfTheSameDepth)
  {
    const Handle red = Texture(kRed);
    const int font = Font();
    for (int camState : {1, 0})
    {
      SCOPED_TRACE(camState);
      Frame(camState, 3, true, [&](RenderContext &r) {
        r.SetCurrentLayer(1);
        r.SetColor(1, 1, 1, 1);
        if (camState == 0)
        {
          r.SetPosition(0, 0, 0);
          r.SetObjectScale(8, 8);  // 400x200 centred on the origin
        }
        else
        {
          r.SetPosition(100, 100, 0);
          r.SetObjectScale(400, 200);
        }
        r.DrawSprite(red);
        r.SetColor(0, 0, 1, 1);
        r.SetPosition(camState == 0 ? -150.0f : 150.0f, camState == 0 ? 50.0f : 150.0f, 0);
        r.DrawString("WWW", font, Framework::Vec2(1, 1));
      });
      ReadBack();
      const int x0 = camState == 0 ? 760 : 100, y0 = camState == 0 ? 440 : 100;
      const int blue = Count(x0, y0, x0 + 400, y0 + 200, [](const Pixel &p) { return p.b > 200 && p.r < 60; });
      const int red = Count(x0, y0, x0 + 400, y0 + 200, [](const Pixel &p) { return p.r > 200 && p.b < 60; });
      EXPECT_GT(blue, 500);
      EXPECT_GT(red, 20000);
    }
  }

  TEST_F(Drawing, TextureIsPremultipliedAtLoad)
  {
    const Handle half = Texture(kHalfRed);
    const DirectVantor::Texture *texture = Renderer().GetTexture(half);
    ASSERT_NE(texture, nullptr);
    std::vector<uint8_t> texels;
    ASSERT_TRUE(Renderer().GetImmediateContext()->ReadBack(texture->m_texture.get(), texels));
    ASSERT_EQ(texels.size(), 4u * 4 * 4);
    EXPECT_NEAR(texels[0], 128, 1);
    EXPECT_EQ(texels[1], 0);
    EXPECT_NEAR(texels[3], 128, 1);

    // Over black, pre-multiplied alpha blending leaves half the red.
    Frame(1, 3, true, [&](RenderContext &r) {
      r.SetCurrentLayer(1);
      ScreenSprite(half, 0, 0, 100, 100);
    });
    ReadBack();
    EXPECT_TRUE(Near(At(50, 50), {128, 0, 0, 255}, 4));
  }

  TEST_F(Drawing, SourceRectangleAndFlip)
  {
    const Handle redBlue = Texture(kRedBlue);
    struct Case
    {
      const char *name;
      float u0, u1;
      bool flipX;
      int leftX, rightX;
      Pixel left, right;
    };
    // The size is converted against the whole texture, so half the source
    // rectangle draws half as wide, around the same centre.
    const Case cases[] = {
      {"whole", 0.0f, 1.0f, false, 20, 180, kRedPixel, kBluePixel},
      {"flipped", 0.0f, 1.0f, true, 20, 180, kBluePixel, kRedPixel},
      {"right half only", 0.5f, 1.0f, false, 60, 140, kBluePixel, kBluePixel},
      {"right half, outside", 0.5f, 1.0f, false, 40, 160, kBlack, kBlack},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      Frame(1, 3, true, [&](RenderContext &r) {
        r.SetCurrentLayer(1);
        r.SetUV(c.u0, 0, c.u1, 1);
        r.SetSpriteFlip(c.flipX, false);
        ScreenSprite(redBlue, 0, 0, 200, 100);
      });
      ReadBack();
      EXPECT_TRUE(Near(At(c.leftX, 50), c.left));
      EXPECT_TRUE(Near(At(c.rightX, 50), c.right));
    }
  }

  TEST_F(Drawing, ColourIsStoredPremultiplied)
  {
    RenderContext &r = Renderer();
    r.SetColor(1, 0.5f, 0, 0.5f);
    EXPECT_FLOAT_EQ(r.GetColor()[0], 0.5f);
    EXPECT_FLOAT_EQ(r.GetColor()[1], 0.25f);
    EXPECT_FLOAT_EQ(r.GetColor()[2], 0.0f);
    EXPECT_FLOAT_EQ(r.GetColor()[3], 0.5f);
    r.SetAlpha(1.0f);
    EXPECT_FLOAT_EQ(r.GetColor()[0], 1.0f);
    EXPECT_FLOAT_EQ(r.GetColor()[1], 0.5f);
    EXPECT_FLOAT_EQ(r.GetColor()[3], 1.0f);
    // From alpha 0 nothing can be recovered: the colour stays black.
    r.SetColor(1, 1, 1, 0);
    r.SetAlpha(1.0f);
    EXPECT_FLOAT_EQ(r.GetColor()[0], 0.0f);
    EXPECT_FLOAT_EQ(r.GetColor()[3], 1.0f);
  }

  TEST_F(Drawing, ScreenStateReplacesTheStoredPositionAndScale)
  {
    const Handle red = Texture(kRed);
    Frame(1, 3, true, [&](RenderContext &r) {
      r.SetCurrentLayer(1);
      ScreenSprite(red, 100, 50, 200, 100);
      EXPECT_FLOAT_EQ(r.GetPosition().x, 200.0f);
      EXPECT_FLOAT_EQ(r.GetPosition().y, -100.0f);
      EXPECT_FLOAT_EQ(r.GetObjectScale().x, 4.0f);
      EXPECT_FLOAT_EQ(r.GetObjectScale().y, 4.0f);
    });
  }

  TEST_F(Drawing, DebugLinesLandOnTheScreenStatePixels)
  {
    const Handle red = Texture(kRed);
    Renderer().ClearFrame();
    Renderer().SetCamState(2);
    Renderer().StartBatches(2, true);
    Renderer().SetCurrentLayer(1);
    ScreenSprite(red, 100, 100, 400, 200);
    Renderer().SetColor(0, 1, 0, 1);
    Renderer().DrawLine(100.0f, 200.5f, 0.0f, 500.0f, 200.5f, 0.0f);
    Renderer().EndPass();
    Renderer().Present();
    ReadBack();
    // Over the sprite: the line is drawn after both passes.
    const int green = Count(100, 198, 500, 203, [](const Pixel &p) { return p.g > 200 && p.r < 60; });
    EXPECT_GT(green, 380);
    EXPECT_TRUE(Near(At(300, 150), kRedPixel));
    EXPECT_TRUE(Near(At(300, 250), kRedPixel));
    // The queue is emptied by the flush.
    Frame(2, 2, true, [](RenderContext &) {});
    Renderer().Present();
    ReadBack();
    EXPECT_TRUE(Near(At(300, 200), kBlack));
  }

  TEST_F(Drawing, OneTextureOneLayerIsOneDrawCall)
  {
    const Handle red = Texture(kRed), blue = Texture(kBlue);
    struct Case
    {
      const char *name;
      int pattern;  // 0 one texture, 1 alternating, 2 two blocks
      bool stacked;  // all on one spot instead of side by side
      uint32_t expected;
    };
    // Well apart, alternating textures are grouped into one draw each; on
    // one spot every change of texture must stay a draw of its own.
    const Case cases[] = {{"one texture", 0, false, 1},      {"alternating", 1, false, 2},
                          {"two blocks", 2, false, 2},       {"alternating, stacked", 1, true, 1000},
                          {"two blocks, stacked", 2, true, 2}, {"one texture, stacked", 0, true, 1}};
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      Frame(1, 1, true, [&](RenderContext &) {
        for (int i = 0; i < 1000; ++i)
        {
          const bool second = c.pattern == 1 ? (i % 2 == 1) : c.pattern == 2 ? i >= 500 : false;
          const float x = c.stacked ? 500.0f : static_cast<float>(i % 40) * 40.0f;
          const float y = c.stacked ? 500.0f : static_cast<float>(i / 40) * 40.0f;
          ScreenSprite(second ? blue : red, x, y, 8, 8);
        }
      });
      EXPECT_EQ(Renderer().GetFrameStats().spriteDrawCalls, c.expected);
      if (c.stacked && c.pattern != 0)
      {
        ReadBack();
        EXPECT_TRUE(Near(At(503, 503), kBluePixel)) << "the last sprite drawn is on top";
      }
    }
  }

  TEST_F(Drawing, BadIdsDrawNothing)
  {
    const Handle red = Texture(kRed);
    Frame(1, 3, true, [&](RenderContext &r) {
      r.SetCurrentLayer(1);
      ScreenSprite(Handle(DirectVantor::OT_TEXTURE, 100000), 0, 0, 100, 100);
      ScreenSprite(Handle(DirectVantor::OT_ATLAS, red.value), 0, 0, 100, 100);
      ScreenSprite(Handle(), 0, 0, 100, 100);
      r.SetCurrentLayer(7);
      ScreenSprite(red, 0, 0, 100, 100);
      r.DrawLightSprite(Handle(DirectVantor::OT_TEXTURE, 99999), false);
    });
    ReadBack();
    EXPECT_EQ(Count(0, 0, 200, 200, [](const Pixel &p) { return p.r > 10; }), 0);
    EXPECT_EQ(Renderer().GetTextureSize(Handle(DirectVantor::OT_TEXTURE, 100000)).x, 0.0f);
    EXPECT_EQ(Renderer().MeasureString("text", 1, 1, 12345).x, 0.0f);
  }

  TEST_F(Drawing, UnknownFontIdDrawsInvalidFont)
  {
    const int font = Font();
    Frame(1, 3, true, [&](RenderContext &r) {
      r.SetCurrentLayer(1);
      r.SetPosition(100, 100, 0);
      r.DrawString("x", font + 50, Framework::Vec2(0.1f, 0.1f));
    });
    ReadBack();
    // "Invalid Font" at scale 1 with a 64-pixel font is several hundred pixels wide.
    const Framework::Vec2 size = Renderer().MeasureString("Invalid Font", 1, 1, font);
    EXPECT_GT(size.x, 200.0f);
    const int lit = Count(100, 100, 100 + static_cast<int>(size.x), 100 + static_cast<int>(size.y),
                          [](const Pixel &p) { return p.r > 128; });
    EXPECT_GT(lit, 1000);
  }

  TEST_F(Drawing, MissingTextureFallsBackToDefault)
  {
    Handle missing;
    EXPECT_TRUE(Renderer().LoadTexture(missing, "no_such_texture.png"));
    const Framework::Vec2 size = Renderer().GetTextureSize(missing);
    EXPECT_EQ(size.x, 64.0f);
    EXPECT_EQ(size.y, 64.0f);
    EXPECT_FALSE(Renderer().GetTexture(missing)->IsOwnImage());
  }

  TEST_F(Drawing, FailedCreationIsReported)
  {
    Handle out(DirectVantor::OT_TEXTURE, 3);
    EXPECT_FALSE(Renderer().CreateRenderTarget(out, Platform::Format::R8G8B8A8_UNorm, 0, 100, false));
    EXPECT_EQ(out, Handle::Invalid());
    EXPECT_FALSE(Renderer().CreateVertexBuffer(out, 0));
    EXPECT_FALSE(Renderer().CreateConstantBuffer(out, 0));
    Handle atlas;
    EXPECT_FALSE(Renderer().LoadAtlas(atlas, "no_such.atlas"));
    // The failed atlas keeps its slot, empty.
    EXPECT_EQ(atlas.type, DirectVantor::OT_ATLAS);
    EXPECT_EQ(Renderer().GetAtlasEntity(atlas, "ninja"), nullptr);
    EXPECT_TRUE(Renderer().CreateVertexBuffer(out, 120));
    EXPECT_EQ(out.type, DirectVantor::OT_VERTEXBUFFER);
    EXPECT_TRUE(Renderer().CreateConstantBuffer(out, 160));
    EXPECT_EQ(out.type, DirectVantor::OT_CONSTANTBUFFER);
  }

  class NoFonts : public RendererSuite
  {
  };

  TEST_F(NoFonts, TextWithAnEmptyFontListDrawsNothing)
  {
    ASSERT_EQ(Renderer().GetFontCount(), 0);
    Frame(1, 3, true, [&](RenderContext &r) {
      r.SetCurrentLayer(1);
      r.SetPosition(100, 100, 0);
      r.DrawString("Hello", 0, Framework::Vec2(1, 1));
      r.DrawString("Hello", 3, Framework::Vec2(1, 1));
    });
    ReadBack();
    EXPECT_EQ(Count(0, 0, 600, 300, [](const Pixel &p) { return p.r > 10; }), 0);
  }
}
