#include "RendererFixture.h"

#include <cstdint>

using DirectVantor::Handle;
using DirectVantor::RenderContext;

namespace RendererTest
{
  namespace
  {
    class TextureGrouping : public RendererSuite
    {
    protected:
      // A crowded scene of half-transparent, tinted, rotated and scaled
      // sprites over the whole picture, drawn with the textures chooseTexture
      // gives (by sprite index), on two lit layers and one unlit pass.
      template <typename Choose> void DrawScene(Choose chooseTexture);
    };

    template <typename Choose> void TextureGrouping::DrawScene(Choose chooseTexture)
    {
      RenderContext &r = Renderer();
      std::uint32_t seed = 2024;
      auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
      };
      auto scene = [&](int count, int layers) {
        for (int i = 0; i < count; ++i)
        {
          r.SetCurrentLayer(i % layers);
          r.SetPosition(next() * 1920.0f - 960.0f, next() * 1080.0f - 540.0f, 0.0f);
          r.SetRotation(next() * 6.28f);
          const float scale = 4.0f + next() * 30.0f;
          r.SetObjectScale(scale, scale * (0.5f + next()));
          r.SetColor(0.3f + 0.7f * next(), next(), next(), 0.4f + 0.6f * next());
          r.DrawSprite(chooseTexture(i));
        }
        r.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        r.SetRotation(0.0f);
      };
      r.ClearFrame();
      r.SetCamState(0);
      r.StartBatches(3, false);
      scene(3000, 3);
      // A light over the whole picture, so the lit layers show their sprites.
      r.SetCurrentLayer(0);
      r.AddPointLight(0.0f, 0.0f, 1.0f, 255.0f, 255.0f, 255.0f, 100.0f, 0.0f, 0.0f, 0.0f);
      r.SetCurrentLayer(1);
      r.AddPointLight(0.0f, 0.0f, 1.0f, 255.0f, 255.0f, 255.0f, 100.0f, 0.0f, 0.0f, 0.0f);
      r.EndPass();
      r.SetCamState(0);
      r.StartBatches(1, true);
      scene(1500, 1);
      r.EndPass();
    }
  }

  // Textures that draw alike but are different textures: grouping their
  // sprites into fewer draws must leave every pixel as the strict order
  // (one texture, one draw per layer) leaves it, overlaps and all.
  TEST_F(TextureGrouping, FewerDrawsSamePicture)
  {
    const Handle one = Texture(kHalfRed);
    const Handle copies[3] = {Texture(kHalfRed), Texture(kHalfRed), Texture(kHalfRed)};

    DrawScene([&](int) { return one; });
    ReadBack();
    const std::vector<uint8_t> strict = m_pixels;
    const uint32_t strictDraws = Renderer().GetFrameStats().spriteDrawCalls;
    EXPECT_EQ(strictDraws, 4u) << "one draw per layer with sprites";

    DrawScene([&](int i) { return copies[(i / 2) % 3]; });
    ReadBack();
    const uint32_t groupedDraws = Renderer().GetFrameStats().spriteDrawCalls;
    EXPECT_GT(groupedDraws, 12u) << "overlaps keep some changes of texture";
    EXPECT_LT(groupedDraws, 4500u / 4) << "alternating textures are grouped";
    ASSERT_EQ(m_pixels.size(), strict.size());
    size_t differing = 0;
    for (size_t i = 0; i < strict.size(); ++i)
      differing += m_pixels[i] != strict[i];
    EXPECT_EQ(differing, 0u);
    const int lit = Count(0, 0, 1920, 1080, [](const Pixel &p) { return p.r > 40; });
    EXPECT_GT(lit, 1920 * 1080 / 4) << "the scene covers the picture";
  }
}
