#include "RendererFixture.h"

#include <string>
#include <vector>

#include "platform/gpu/GpuDevice.h"

namespace RendererTest
{
  using DirectVantor::Handle;
  using DirectVantor::RenderContext;

  namespace
  {
    class WindowBuffer : public RendererSuite
    {
    protected:
      void TearDown() override
      {
        Renderer().GetSwapChain()->AllowDrawingIntoWindow(true);
        Renderer().Resize(1920, 1080);
      }

      // The frame drawn into the window's own back buffer, then into a
      // texture of ours as the back buffer.
      template <typename Draws> void BothWays(Draws draws, std::vector<uint8_t> &window, std::vector<uint8_t> &texture)
      {
        Platform::GpuSwapChain *chain = Renderer().GetSwapChain();
        for (bool intoWindow : {true, false})
        {
          chain->AllowDrawingIntoWindow(intoWindow);
          Renderer().Resize(1920, 1080);
          ASSERT_EQ(chain->DrawsIntoWindow(), intoWindow);
          draws(Renderer());
          ReadBack();
          (intoWindow ? window : texture) = m_pixels;
        }
      }
    };
  }

  // Drawn straight into the window, whose rows run the other way, every pass
  // gives the picture a texture of ours gets: edges through pixel centres,
  // turned sprites, lines on and between pixel rows, clipped passes of a
  // layer's region, the first layer lit as it is written, point lights,
  // emissive sprites, text and the interface pass.
  TEST_F(WindowBuffer, TheWindowGetsThePictureATextureGets)
  {
    const Handle white = Texture("White.png"), red = Texture(kRed), blue = Texture(kBlue), half = Texture(kHalfRed);
    const int font = Font();
    struct Case
    {
      const char *name;
      bool backdrop;  // a first layer over the whole picture
      bool lit;
    };
    const Case cases[] = {
      {"lit, a backdrop first", true, true},
      {"lit, sprites in a region", false, true},
      {"unlit", true, false},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.name);
      auto frame = [&](RenderContext &r) {
        r.ClearFrame();
        r.SetCamState(0);
        r.StartBatches(3, !c.lit);
        r.SetColor(1, 1, 1, 1);
        r.SetRotation(0.0f);
        if (c.backdrop)
        {
          r.SetCurrentLayer(0);
          r.SetPosition(7, -3, 0.2f);
          r.SetObjectScale(1900, 1070);
          r.DrawSprite(white);
          r.SetObjectScale(126, 1080);
          for (int x = -900; x < 960; x += 101)
          {
            r.SetPosition(static_cast<float>(x), 0, 0);
            r.SetColor(0.3f, 0.5f, 0.9f, 0.8f);
            r.DrawLightSprite(white, false);
          }
          r.SetColor(1, 1, 1, 1);
          r.SetPosition(-300, 250, 0);
          r.SetObjectScale(400, 200);
          r.DrawLightSprite(white, false);
        }
        r.SetCurrentLayer(1);
        // 50x25 at the centre: its top and bottom edges run through pixel centres.
        r.SetPosition(0, 0, 0);
        r.SetObjectScale(1, 1);
        r.DrawSprite(red);
        r.SetPosition(300.25f, 100.5f, 0);
        r.SetObjectScale(3, 2);
        r.SetRotation(0.7853982f);
        r.DrawSprite(blue);
        r.SetPosition(-420, -260, 0.1f);
        r.SetObjectScale(40, 30);
        r.SetRotation(0.3f);
        r.DrawSprite(half);
        r.SetRotation(0.0f);
        r.SetPosition(-600, 300, 0);
        r.SetObjectScale(300, 200);
        r.SetColor(0.9f, 0.8f, 0.7f, 1);
        r.DrawLightSprite(white, false);
        r.SetColor(1, 1, 1, 1);
        r.AddPointLight(200, 50, 0, 255, 220, 180, 1, 0.01f, 0.01f, 0.002f);
        r.AddPointLight(-300, -200, -0.5f, 80, 160, 255, 20, 0.01f, 0.01f, 0.01f);
        r.SetPosition(-100, 250, 0);
        r.SetObjectScale(200, 120);
        r.SetColor(0.2f, 0.9f, 0.3f, 0.7f);
        r.DrawLightSprite(white, true);
        r.SetCurrentLayer(2);
        r.SetColor(1, 0.9f, 0.2f, 1);
        r.SetPosition(-500, 400, 0);
        r.DrawString("Round 1", font, Framework::Vec2(1.2f, 1.2f));
        r.SetColor(1, 1, 1, 1);
        r.SetPosition(0, 0, 0);
        r.SetObjectScale(1920, 1080);
        r.DrawLightSprite(white, false);
        r.EndPass();

        r.SetCamState(2);
        r.StartBatches(2, true);
        r.SetCurrentLayer(0);
        ScreenSprite(red, 100.5f, 40, 301, 51);
        r.SetCurrentLayer(1);
        r.SetColor(1, 1, 1, 0.5f);
        r.SetPosition(1500, 900, 0);
        r.DrawString("Score 12", font, Framework::Vec2(0.8f, 0.8f));
        r.EndPass();
        r.SetColor(0, 1, 0, 1);
        r.DrawLine(100, 1000, 0, 1800, 1000, 0);
        r.DrawLine(100, 900.5f, 0, 1800, 900.5f, 0);
        r.DrawLine(100, 800, 0, 1800, 700, 0);
        r.DrawLine(1000, 10, 0, 1000, 300, 0);
        r.SetColor(1, 1, 1, 1);
        r.Present();
      };
      std::vector<uint8_t> window, texture;
      BothWays(frame, window, texture);
      ASSERT_EQ(window.size(), texture.size());
      ASSERT_FALSE(window.empty());
      size_t differing = 0, first = window.size();
      for (size_t i = 0; i < window.size(); ++i)
        if (window[i] != texture[i])
        {
          ++differing;
          first = std::min(first, i);
        }
      EXPECT_EQ(differing, 0u) << "first at pixel " << first / 4 % 1920 << ", " << first / 4 / 1920;
      EXPECT_GT(Count(0, 0, m_width, m_height, [](const Pixel &p) { return p.r > 30 || p.g > 30 || p.b > 30; }), 5000);
    }
  }
}
