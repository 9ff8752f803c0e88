/*
 * Draws one fixed scene, reads the finished picture back, and either stores it as the golden file
 * or compares it with the stored one. The read-back fills the fixture's pixel buffer and size,
 * which both branches use, so it comes before the choice between them. The comparison allows small
 * channel differences and a limited number of pixels beyond them.
 */
#include "RendererFixture.h"

#include <cstdlib>
#include <string>

#include "platform/toolkit/TextureLoader.h"
#include "support/FileRoutes.h"

using DirectVantor::Handle;
using DirectVantor::RenderContext;

// One composed world frame (sprites on two layers, a point light, a light
// sprite, text) against tests/renderer/golden/ComposedFrame.png. Run with
// QUORVIK_REGENERATE_GOLDEN=1 to write the picture anew after a deliberate change.
namespace RendererTest
{
  namespace
  {
    class GoldenFrame : public RendererSuite
    {
    };

    // The path is joined by literal concatenation, so the macro has to expand to a string literal.
    const char *const kGolden = QUORVIK_SOURCE_DIR "/tests/renderer/golden/ComposedFrame.png";
    // A difference of 8 still passes; 9 marks the pixel as off.
    constexpr int kTolerance = 8;  // per channel, for rasteriser differences
  }

  TEST_F(GoldenFrame, ComposedFrameMatches)
  {
    const Handle red = Texture(kRed), blue = Texture(kBlue), green = Texture(kGreen), white = Texture("White.png");
    const int font = Font();
    // False as the third argument makes the layers lit, so each layer needs its own light to show
    // its sprites.
    Frame(0, 3, false, [&](RenderContext &r) {
      r.SetCurrentLayer(0);
      r.SetPosition(0, 0, 0);
      r.SetObjectScale(1920, 1080);
      r.SetColor(0.3f, 0.3f, 0.4f, 1.0f);
      r.DrawSprite(white);  // the floor
      // The colour stays set between draws, so the floor's tint is undone before it can dim the
      // light.
      r.SetColor(1, 1, 1, 1);
      r.SetObjectScale(1920, 1080);
      r.DrawLightSprite(white, false);  // ambient light on the floor

      r.SetCurrentLayer(1);
      r.SetPosition(-300, 100, 0);
      r.SetObjectScale(4, 8);
      r.SetRotation(0.3f);
      r.DrawSprite(red);
      r.SetRotation(0.0f);
      r.SetPosition(200, -150, 0.5f);
      r.SetObjectScale(20, 10);
      r.DrawSprite(blue);
      r.SetPosition(250, -100, 0.2f);
      r.SetObjectScale(6, 6);
      r.SetColor(1, 1, 1, 0.5f);
      r.DrawSprite(green);
      r.SetColor(1, 1, 1, 1);
      r.AddPointLight(0, 0, 0, 255, 230, 200, 1, 0.01f, 0.01f, 0.002f);
      r.AddPointLight(400, -200, 0, 80, 120, 255, 1, 0.01f, 0.01f, 0.001f);

      r.SetCurrentLayer(2);
      r.SetColor(1, 0.9f, 0.2f, 1);
      r.SetPosition(-500, 400, 0);
      r.DrawString("Round 1", font, Framework::Vec2(1.2f, 1.2f));
      r.SetColor(1, 1, 1, 1);
      r.SetObjectScale(1920, 1080);
      r.SetPosition(0, 0, 0);
      // Without a light on this layer the text would come out black.
      r.DrawLightSprite(white, false);
    });
    Renderer().SetColor(1, 0, 0, 1);
    Renderer().SetCamState(2);
    Renderer().DrawLine(100, 1000, 0, 1800, 1000, 0);
    Renderer().Present();
    ReadBack();

    // Only the variable's presence counts: any value, even 0, rewrites the picture.
    if (std::getenv("QUORVIK_REGENERATE_GOLDEN"))
    {
      ASSERT_TRUE(Platform::WritePng(kGolden, m_pixels.data(), static_cast<uint32_t>(m_width),
                                     static_cast<uint32_t>(m_height)));
      // Skipping keeps a regenerating run from being reported as a passed comparison.
      GTEST_SKIP() << "golden picture written to " << kGolden;
    }
    std::vector<uint8_t> golden;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(TestSupport::ReadPicture(kGolden, golden, width, height)) << kGolden;
    ASSERT_EQ(static_cast<int>(width), m_width);
    // Equal sizes keep the loop's index, which runs over the golden bytes, valid for the read-back
    // pixels too.
    ASSERT_EQ(static_cast<int>(height), m_height);
    size_t off = 0;
    int worst = 0;
    // Steps by four-byte pixels and leaves the fourth byte uncompared.
    for (size_t i = 0; i < golden.size(); i += 4)
      for (size_t c = 0; c < 3; ++c)
      {
        const int difference = std::abs(static_cast<int>(golden[i + c]) - static_cast<int>(m_pixels[i + c]));
        worst = std::max(worst, difference);
        if (difference > kTolerance)
        {
          ++off;
          // A pixel counts once, however many of its channels differ.
          break;
        }
      }
    // A few edge pixels may round differently; the picture as a whole may not.
    EXPECT_LT(off, 200u) << "largest channel difference " << worst;
  }
}
