#include "RendererFixture.h"

using DirectVantor::Handle;
using DirectVantor::RenderContext;

namespace RendererTest
{
  namespace
  {
    class LayerStacking : public RendererSuite
    {
    };

    struct StackCase
    {
      const char *name;
      int lower, upper;  // the layers of the two sprites
      float lowerZ, upperZ;
      bool lowerFirstOnPicture;  // nothing lit under the lower layer: it is laid on the blank picture
    };

    const StackCase s_stackCases[] = {
      {"layer 1 over layer 0, same depth", 0, 1, 0.0f, 0.0f, true},
      {"layer 2 over layer 1, same depth", 1, 2, 0.0f, 0.0f, true},
      {"layer 2 over layer 1 lying behind it", 1, 2, -0.05f, 0.0f, true},
      {"layer 2 over layer 1 lying in front of it", 1, 2, 0.05f, 0.0f, true},
      {"layer 2 over layer 1, both composed", 1, 2, 0.0f, 0.0f, false},
      {"layer 2 over layer 0 and a background", 0, 2, 0.0f, -0.05f, false},
    };
  }

  // A later layer covers an earlier one wherever its opaque sprites are,
  // whatever the sprites' depths and whichever way each layer reaches the
  // picture (laid on the blank picture or composed through the layer target).
  TEST_F(LayerStacking, LaterLayersCoverEarlierOnes)
  {
    const Handle white = Texture("White.png"), red = Texture(kRed), blue = Texture(kBlue);
    for (const StackCase &c : s_stackCases)
    {
      SCOPED_TRACE(c.name);
      Frame(0, 3, false, [&](RenderContext &r) {
        if (!c.lowerFirstOnPicture)
        {
          // A lit layer under both, so neither is the first on the picture.
          r.SetCurrentLayer(0);
          r.SetRotation(0.0f);
          r.SetColor(0.2f, 0.2f, 0.2f, 1.0f);
          r.SetPosition(0, 0, 0.5f);
          r.SetObjectScale(1920, 1080);
          r.DrawSprite(white);
          r.SetColor(1, 1, 1, 1);
          r.DrawLightSprite(white, false);
        }
        for (int layer : {c.lower, c.upper})
        {
          const bool upper = layer == c.upper;
          r.SetCurrentLayer(layer);
          r.SetRotation(0.0f);
          r.SetColor(1, 1, 1, 1);
          // A 60x500 bar below, a 600x80 band above, crossing at the centre
          // (world scales count texels of the 50x25 and 16x16 textures).
          r.SetPosition(0.0f, 0.0f, upper ? c.upperZ : c.lowerZ);
          r.SetObjectScale(upper ? 37.5f : 1.2f, upper ? 5.0f : 20.0f);
          r.DrawSprite(upper ? blue : red);
          r.SetPosition(0, 0, 0);
          r.SetObjectScale(1920, 1080);
          r.DrawLightSprite(white, false);
        }
      });
      ReadBack();
      EXPECT_TRUE(Near(At(960, 540), {0, 0, 255, 255}, 6)) << "where they cross";
      EXPECT_TRUE(Near(At(960, 400), {255, 0, 0, 255}, 6)) << "the lower bar alone";
      EXPECT_TRUE(Near(At(1200, 540), {0, 0, 255, 255}, 6)) << "the upper band alone";
    }
  }
}
