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
  // with sprites costs the same, so the frame grows with the layers in use.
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

    const uint32_t one = DrawsWithSpritesOn(red, {1}, true);
    EXPECT_GT(one, 0u);
    EXPECT_EQ(DrawsWithSpritesOn(red, {0}, true), one);
    EXPECT_EQ(DrawsWithSpritesOn(red, {0, 1, 2}, true), 3 * one);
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
    r.ClearFrame();
    r.SetCamState(1);
    r.StartBatches(3, false);
    r.SetCurrentLayer(0);
    ScreenSprite(half, 0, 0, 200, 200);  // first, over the clear's black
    r.SetCurrentLayer(1);
    ScreenSprite(blue, 0, 300, 400, 200);
    r.AddPointLight(0.0f, 0.0f, 1.0f, 255.0f, 255.0f, 255.0f, 100.0f, 0.0f, 0.0f, 0.0f);
    r.SetCurrentLayer(2);
    ScreenSprite(half, 100, 300, 100, 200);
    ScreenSprite(blue, 300, 300, 50, 200);
    r.EndPass();
    const DirectVantor::FrameStats stats = r.GetFrameStats();
    // Layer 0 draws nothing; layer 1 its sprite, point light and composite;
    // layer 2 its sprites (one texture each, side by side) and composite.
    EXPECT_EQ(stats.drawCalls, 3u + 3u);

    ReadBack();
    EXPECT_TRUE(Near(At(100, 100), Pixel{0, 0, 0, 255}));
    EXPECT_TRUE(Near(At(50, 400), Pixel{0, 0, 255, 255}));
    EXPECT_TRUE(Near(At(150, 400), Pixel{0, 0, 191, 255})) << "half alpha, squared: a quarter darker";
    EXPECT_TRUE(Near(At(320, 400), Pixel{0, 0, 0, 255})) << "opaque: black";
    EXPECT_TRUE(Near(At(380, 400), Pixel{0, 0, 255, 255}));
  }
}
