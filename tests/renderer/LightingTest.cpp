#include "RendererFixture.h"

#include <algorithm>

using DirectVantor::Handle;
using DirectVantor::RenderContext;

namespace RendererTest
{
  namespace
  {
    class Lighting : public RendererSuite
    {
    };

    struct LightCase
    {
      const char *name;
      bool noLight;
      int lightKind;  // 0 none, 1 light sprite, 2 emissive sprite, 3 point light at the centre
      float lr, lg, lb;
      Pixel centre;
    };

    // A white sprite fills the picture; the world pass multiplies it by the light.
    const LightCase s_cases[] = {
      {"lit without light is black", false, 0, 0, 0, 0, {0, 0, 0, 255}},
      {"unlit layer keeps its colour", true, 0, 0, 0, 0, {255, 255, 255, 255}},
      {"full white light sprite", false, 1, 1, 1, 1, {255, 255, 255, 255}},
      {"coloured light sprite", false, 1, 1, 0.5f, 0.25f, {255, 128, 64, 255}},
      {"emissive sprite over the dark layer", false, 2, 1, 0, 0, {255, 0, 0, 255}},
      {"light sprites are dropped while unlit", true, 1, 0, 0, 0, {255, 255, 255, 255}},
    };
  }

  TEST_F(Lighting, LitAndUnlitLayers)
  {
    const Handle white = Texture("White.png");
    for (const LightCase &c : s_cases)
    {
      SCOPED_TRACE(c.name);
      Frame(0, 3, c.noLight, [&](RenderContext &r) {
        r.SetCurrentLayer(1);
        r.SetPosition(0, 0, 0);
        r.SetObjectScale(1920, 1080);
        r.SetColor(1, 1, 1, 1);
        r.DrawSprite(white);
        r.SetColor(c.lr, c.lg, c.lb, 1);
        if (c.lightKind == 1 || c.lightKind == 2)
          r.DrawLightSprite(white, c.lightKind == 2);
      });
      ReadBack();
      EXPECT_TRUE(Near(At(960, 540), c.centre, 4));
      EXPECT_TRUE(Near(At(100, 100), c.centre, 4));
    }
  }

  TEST_F(Lighting, PointLightBrightensAroundItsPosition)
  {
    const Handle white = Texture("White.png");
    Frame(0, 3, false, [&](RenderContext &r) {
      r.SetCurrentLayer(1);
      r.SetObjectScale(1920, 1080);
      r.DrawSprite(white);
      r.AddPointLight(0, 0, 0, 255, 255, 255, 1, 0.01f, 0.01f, 0.01f);
      ASSERT_EQ(r.GetLights(1).size(), 1u);
      EXPECT_FLOAT_EQ(r.GetLights(1)[0].x, 960.0f);
      EXPECT_FLOAT_EQ(r.GetLights(1)[0].y, 540.0f);
    });
    ReadBack();
    EXPECT_TRUE(Near(At(960, 540), {255, 255, 255, 255}, 4));
    EXPECT_LT(At(100, 100).r, 10);
    EXPECT_GT(At(1000, 540).r, At(1100, 540).r);
    EXPECT_TRUE(Renderer().GetLights(1).empty()) << "the end of pass empties the list";
  }

  TEST_F(Lighting, HundredAndFirstPointLightHasNoEffect)
  {
    const Handle white = Texture("White.png");
    Frame(0, 3, false, [&](RenderContext &r) {
      r.SetCurrentLayer(1);
      r.SetObjectScale(1920, 1080);
      r.DrawSprite(white);
      for (int i = 0; i < 100; ++i)
        r.AddPointLight(-100000, 0, 0, 255, 255, 255, 1, 0.01f, 0.01f, 0.01f);
      r.AddPointLight(0, 0, 0, 255, 255, 255, 1, 0.01f, 0.01f, 0.01f);
    });
    ReadBack();
    EXPECT_LT(At(960, 540).r, 10);
  }

  // A light without linear or quadratic falloff lights every pixel alike, and
  // lights of no colour or no intensity add nothing: the picture is the one
  // the same lights give with a falloff too small to show.
  TEST_F(Lighting, LightsWithoutFalloffLightEveryPixelAlike)
  {
    const Handle white = Texture("White.png");
    const int points[][2] = {{960, 540}, {100, 100}, {1800, 1000}, {1100, 540}};
    Pixel pictures[2][4];
    for (int form = 0; form < 2; ++form)
    {
      const float quadratic = form == 0 ? 0.0f : 1e-12f;
      Frame(0, 3, false, [&](RenderContext &r) {
        r.SetCurrentLayer(1);
        r.SetObjectScale(1920, 1080);
        r.DrawSprite(white);
        r.AddPointLight(-5000, 300, 0, 255, 0, 0, 0.05f, 1, 0, quadratic);
        r.AddPointLight(0, 0, 0, 255, 255, 255, 0, 0, 0, 0);
        r.AddPointLight(0, 0, 0, 0, 0, 0, 5, 0, 0, 0);
        r.AddPointLight(0, 0, 0, 0, 255, 0, 1, 0.01f, 0.01f, 0.01f);
      });
      ReadBack();
      for (int i = 0; i < 4; ++i)
        pictures[form][i] = At(points[i][0], points[i][1]);
    }
    for (int i = 0; i < 4; ++i)
    {
      SCOPED_TRACE(i);
      EXPECT_TRUE(Near(pictures[0][i], pictures[1][i], 1));
      EXPECT_NEAR(pictures[0][i].r, 128, 2) << "half red everywhere";
      EXPECT_LT(pictures[0][i].b, 3);
    }
    EXPECT_GT(pictures[0][0].g, 250) << "the falling-off light still lights its centre";
    EXPECT_LT(pictures[0][1].g, 10);
  }

  // A light that fades within a small box is added only there, and adds to
  // the far-reaching lights and to its neighbours as in one sum.
  TEST_F(Lighting, NearLightsAddTheirFalloffAroundThemselves)
  {
    const Handle white = Texture("White.png");
    struct Case
    {
      const char *name;
      int copies;      // identical lights at the centre
      float ambient;   // intensity of a light without falloff
    };
    const Case cases[] = {{"one light", 1, 0.0f}, {"two lights add", 2, 0.0f}, {"over a light everywhere", 1, 0.01f}};
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      Frame(0, 3, false, [&](RenderContext &r) {
        r.SetCurrentLayer(1);
        r.SetObjectScale(1920, 1080);
        r.DrawSprite(white);
        if (c.ambient > 0.0f)
          r.AddPointLight(0, 0, 0, 255, 255, 255, c.ambient, 0, 0, 0);
        for (int i = 0; i < c.copies; ++i)
          r.AddPointLight(0, 0, 0, 255, 255, 255, 0.05f, 0, 0, 0.01f);
      });
      ReadBack();
      const float base = c.ambient * 20.0f;
      for (int dx : {0, 5, 10, 20, 40, 100, 300, 700})
      {
        SCOPED_TRACE(dx);
        // Pixels are lit at their centres, half a pixel right of and below
        // their corner.
        auto expected = [&](float across, float down) {
          const float d2 = across * across + down * down;
          return 255.0f * std::min(1.0f, base + static_cast<float>(c.copies) / (1.0f + 0.01f * d2));
        };
        EXPECT_NEAR(At(960 + dx, 540).r, expected(dx + 0.5f, 0.5f), 3.0f);
        if (dx < 540)
        {
          EXPECT_NEAR(At(960, 540 - dx).g, expected(0.5f, dx - 0.5f), 3.0f);
        }
      }
    }
  }

  TEST_F(Lighting, EachLayerIsLitByItsOwnLights)
  {
    const Handle white = Texture("White.png");
    Frame(0, 3, false, [&](RenderContext &r) {
      r.SetCurrentLayer(0);
      r.SetPosition(-480, 0, 0);
      r.SetObjectScale(960, 1080);
      r.DrawSprite(white);  // left half, no light on layer 0
      r.SetCurrentLayer(1);
      r.SetPosition(480, 0, 0);
      r.DrawSprite(white);  // right half, fully lit
      r.SetPosition(0, 0, 0);
      r.SetObjectScale(1920, 1080);
      r.DrawLightSprite(white, false);
    });
    ReadBack();
    EXPECT_LT(At(200, 540).r, 10);
    EXPECT_TRUE(Near(At(1700, 540), {255, 255, 255, 255}, 4));
  }
}

namespace RendererTest
{
  namespace
  {
    class LitCorner : public RendererSuite
    {
    };
  }

  // A light sprite over one corner lights that corner only, with or without
  // emissive sprites on the layer (they change how the layer is composed).
  TEST_F(LitCorner, LightStaysWhereItIsDrawn)
  {
    const Handle white = Texture("White.png");
    for (const bool withEmissive : {false, true})
    {
      SCOPED_TRACE(withEmissive ? "with an emissive sprite" : "without emissive sprites");
      Frame(1, 3, false, [&](RenderContext &r) {
        r.SetCurrentLayer(1);
        r.SetColor(1, 0, 0, 1);
        ScreenSprite(white, 0, 0, 1920, 1080);
        r.SetColor(1, 1, 1, 1);
        r.SetPosition(0, 0, 0);
        r.SetObjectScale(400, 300);
        r.DrawLightSprite(white, false);
        if (withEmissive)
        {
          r.SetColor(0, 0, 1, 1);
          r.SetPosition(1800, 1000, 0);
          r.SetObjectScale(20, 20);
          r.DrawLightSprite(white, true);
        }
      });
      ReadBack();
      EXPECT_TRUE(Near(At(100, 100), Pixel{255, 0, 0, 255}, 4));
      EXPECT_TRUE(Near(At(1500, 100), Pixel{0, 0, 0, 255}, 4));
      EXPECT_TRUE(Near(At(100, 900), Pixel{0, 0, 0, 255}, 4));
      EXPECT_TRUE(Near(At(1500, 900), Pixel{0, 0, 0, 255}, 4));
    }
  }
}

namespace RendererTest
{
  namespace
  {
    class BlankPicture : public RendererSuite
    {
    protected:
      // Every third pixel of the picture, each channel.
      std::vector<int> Sample() const
      {
        std::vector<int> values;
        for (int y = 0; y < 1080; y += 3)
          for (int x = 0; x < 1920; x += 3)
          {
            const Pixel p = At(x, y);
            values.insert(values.end(), {p.r, p.g, p.b, p.a});
          }
        return values;
      }
    };
  }

  // The first lit layer of a frame is drawn on the picture itself (a lone
  // sprite lit as it is written); the same layer laid on after another one
  // goes through the layer target. Both pictures agree, translucent and
  // overlapping sprites, light sprites, a point light and emissive sprites
  // included.
  TEST_F(BlankPicture, TheFirstLitLayerLooksAsItWouldComposed)
  {
    const Handle white = Texture("White.png"), red = Texture(kRed), half = Texture(kHalfRed);
    struct Case
    {
      bool lone, emissive;
    };
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}})
    {
      const bool lone = c.lone, emissive = c.emissive;
      SCOPED_TRACE(std::string(lone ? "a lone sprite" : "overlapping sprites") +
                   (emissive ? ", with emissive sprites" : ", without emissive sprites"));
      auto layer = [&](RenderContext &r) {
        r.SetCurrentLayer(1);
        r.SetRotation(0.0f);
        r.SetPosition(-200, 0, 0);
        r.SetObjectScale(800, 600);
        r.SetColor(1, 1, 1, 0.6f);
        r.DrawSprite(white);
        r.SetColor(1, 1, 1, 1);
        r.SetPosition(200, 100, 0);
        r.SetObjectScale(10, 20);
        r.SetRotation(0.4f);
        if (!lone)
          r.DrawSprite(red);
        r.SetRotation(0.0f);
        r.SetPosition(-500, -300, 0);
        r.SetObjectScale(60, 60);
        if (!lone)
          r.DrawSprite(half);
        r.SetPosition(0, 0, 0);
        r.SetObjectScale(1200, 800);
        r.SetColor(0.8f, 0.6f, 0.4f, 1);
        r.DrawLightSprite(white, false);
        r.AddPointLight(300, -100, 0, 255, 200, 100, 1.0f, 0.0f, 0.02f, 0.001f);
        if (emissive)
        {
          r.SetPosition(-300, -200, 0);
          r.SetObjectScale(300, 300);
          r.SetColor(0.2f, 0.9f, 0.3f, 0.7f);
          r.DrawLightSprite(white, true);
        }
      };
      Frame(0, 3, false, layer);
      ReadBack();
      const std::vector<int> first = Sample();
      Frame(0, 3, false, [&](RenderContext &r) {
        // A lit layer before it that leaves the picture black: a sprite of
        // no coverage under a light.
        r.SetCurrentLayer(0);
        r.SetPosition(0, 0, 0);
        r.SetObjectScale(1920, 1080);
        r.SetColor(1, 1, 1, 0);
        r.DrawSprite(white);
        r.SetColor(1, 1, 1, 1);
        r.DrawLightSprite(white, false);
        layer(r);
      });
      ReadBack();
      const std::vector<int> composed = Sample();
      ASSERT_EQ(first.size(), composed.size());
      int worst = 0, lit = 0;
      for (size_t i = 0; i < first.size(); ++i)
      {
        worst = std::max(worst, std::abs(first[i] - composed[i]));
        lit += i % 4 != 3 && composed[i] > 8;
      }
      EXPECT_LE(worst, 1);
      EXPECT_GT(lit, 10000) << "the layer drew too little to compare";
    }
  }
}
