#include "RendererFixture.h"

#include <map>
#include <string>

using DirectVantor::Handle;
using DirectVantor::RenderContext;

namespace RendererTest
{
  namespace
  {
    class LayerLight : public RendererSuite
    {
    protected:
      // Each texture loaded once a test: a light drawn from a texture loaded
      // again is drawn from another texture.
      Handle Tex(const char *name)
      {
        auto found = m_loaded.find(name);
        if (found == m_loaded.end())
          found = m_loaded.emplace(name, Texture(name)).first;
        return found->second;
      }
      std::map<std::string, Handle> m_loaded;

      std::vector<uint8_t> Picture()
      {
        ReadBack();
        return m_pixels;
      }

      // Pixels of two pictures of the same size that differ.
      static size_t Differing(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
      {
        EXPECT_EQ(a.size(), b.size());
        size_t differing = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
          differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3];
        return differing;
      }

      // World-state sprite at a place, size in texels times scale.
      void Put(Handle texture, float x, float y, float sx, float sy, float rotation = 0.0f)
      {
        RenderContext &r = Renderer();
        r.SetPosition(x, y, 0);
        r.SetObjectScale(sx, sy);
        r.SetRotation(rotation);
        r.DrawSprite(texture);
        r.SetRotation(0.0f);
      }

      void PutLight(Handle texture, float x, float y, float sx, float sy, const float colour[4],
                           float rotation = 0.0f, bool emissive = false)
      {
        RenderContext &r = Renderer();
        r.SetPosition(x, y, 0);
        r.SetObjectScale(sx, sy);
        r.SetRotation(rotation);
        r.SetColor(colour[0], colour[1], colour[2], colour[3]);
        r.DrawLightSprite(texture, emissive);
        r.SetColor(1, 1, 1, 1);
        r.SetRotation(0.0f);
      }

      // Overlapping, turned and translucent sprites of a layer, under a dim
      // light sprite and a point light.
      void LayerSprites(int layer)
      {
        const Handle red = Tex(kRed), blue = Tex(kBlue), half = Tex(kHalfRed), white = Tex("White.png");
        RenderContext &r = Renderer();
        r.SetCurrentLayer(layer);
        r.SetColor(1, 1, 1, 0.6f);
        Put(white, -200, 0, 800, 600);
        r.SetColor(1, 1, 1, 1);
        Put(red, 150, 80, 8, 12, 0.4f);
        Put(blue, -480, -260, 14, 9);
        Put(half, -500, -300, 20, 20);
        const float dim[4] = {0.3f, 0.2f, 0.1f, 1.0f};
        PutLight(Tex("Light.png"), 100, 0, 3, 2, dim);
        r.AddPointLight(300, -100, 0, 255, 200, 100, 1.0f, 0.0f, 0.02f, 0.001f);
      }
    };

    const float kWhite[4] = {1, 1, 1, 1};
  }

  // A light sprite of white over the whole light target leaves it white
  // everywhere, so the layer is drawn as if multiplied by one without the
  // light being drawn; the picture is byte for byte the one a light target
  // made white by two half-screen white sprites gives, on each way a layer
  // is laid on.
  TEST_F(LayerLight, AWhiteLightOverTheWholeTargetIsNotDrawn)
  {
    const Handle white = Tex("White.png");
    enum class Laid
    {
      OntoTheBlankPicture,
      ComposedInOnePass,
      ComposedUnderEmissiveSprites,
    };
    for (Laid laid : {Laid::OntoTheBlankPicture, Laid::ComposedInOnePass, Laid::ComposedUnderEmissiveSprites})
    {
      SCOPED_TRACE(static_cast<int>(laid));
      // No light kept from the case before.
      for (uint32_t layer = 0; layer < RenderContext::kLayers; ++layer)
        Renderer().ClearRenderTarget(Renderer().GetLightTarget(layer), 0.0f, 0.0f, 0.0f, 0.0f);
      auto frame = [&](bool oneSprite) {
        Frame(0, 3, false, [&](RenderContext &r) {
          if (laid != Laid::OntoTheBlankPicture)
          {
            // A lit layer under it, so the picture is not blank.
            r.SetCurrentLayer(0);
            Put(Tex(kGreen), 600, 300, 10, 10);
            const float green[4] = {0.5f, 0.9f, 0.5f, 1.0f};
            PutLight(white, 600, 300, 400, 300, green);
          }
          LayerSprites(1);
          if (oneSprite)
            PutLight(white, 0, 0, 2000, 1200, kWhite);
          else
          {
            PutLight(white, -440, 0, 1100, 1200, kWhite);
            PutLight(white, 440, 0, 1100, 1200, kWhite);
          }
          if (laid == Laid::ComposedUnderEmissiveSprites)
          {
            const float glow[4] = {0.2f, 0.9f, 0.3f, 0.7f};
            PutLight(white, -300, -200, 300, 300, glow, 0.0f, true);
          }
        });
        return Renderer().GetFrameStats().lightsDrawn;
      };
      // The layer under it keeps its light in the second frame.
      EXPECT_EQ(frame(false), laid == Laid::OntoTheBlankPicture ? 1u : 2u);
      const std::vector<uint8_t> drawn = Picture();
      EXPECT_EQ(frame(true), 0u);
      EXPECT_EQ(Differing(Picture(), drawn), 0u);
      EXPECT_GT(Count(0, 0, m_width, m_height, [](const Pixel &p) { return p.r > 100; }), 20000)
        << "the layer drew too little to compare";
    }
  }

  // Only a sprite that is white at full strength in every sample and covers
  // every pixel stands for a white light.
  TEST_F(LayerLight, AnyOtherLightIsDrawn)
  {
    const Handle white = Tex("White.png"), red = Tex(kRed);
    struct Case
    {
      const char *what;
      Handle texture;
      float scaleX, scaleY, rotation;
      float colour[4];
      bool drawn;
    };
    const Case cases[] = {
      {"white over the target", white, 1921, 1081, 0.0f, {1, 1, 1, 1}, false},
      {"brighter than white", white, 2000, 1200, 0.0f, {2, 3, 1, 1}, false},
      {"turned a quarter, still over it", white, 1200, 2000, 1.5707964f, {1, 1, 1, 1}, false},
      {"a shade under white", white, 2000, 1200, 0.0f, {1, 0.99f, 1, 1}, true},
      {"translucent, white once multiplied by its alpha", white, 2000, 1200, 0.0f, {2, 2, 2, 0.5f}, true},
      {"a texture not all white", red, 60, 60, 0.0f, {1, 1, 1, 1}, true},
      {"short of an edge", white, 1900, 1200, 0.0f, {1, 1, 1, 1}, true},
      {"turned, its corners inside", white, 2000, 1200, 0.3f, {1, 1, 1, 1}, true},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(c.what);
      Frame(0, 3, false, [&](RenderContext &) {
        LayerSprites(1);
        PutLight(c.texture, 0, 0, c.scaleX, c.scaleY, c.colour, c.rotation);
      });
      EXPECT_EQ(Renderer().GetFrameStats().lightsDrawn, c.drawn ? 1u : 0u);
    }
  }

  // A frame whose light has the same inputs as the one its layer's light
  // target holds keeps it; any change to what the light is drawn from draws it
  // again, and every picture is the one drawing its light afresh gives.
  TEST_F(LayerLight, AStillLightIsDrawnOnce)
  {
    const Handle light = Tex("Light.png"), white = Tex("White.png");
    struct Scene
    {
      float lightX = 0.0f;
      float lightColour[4] = {0.6f, 0.5f, 0.4f, 1.0f};
      bool whiteTexture = false;
      float pointX = 300.0f, pointRed = 255.0f;
      float spriteX = -200.0f;
      float cameraX = 0.0f;
    };
    RenderContext &r = Renderer();
    const Handle camera = r.CreateCamera();
    auto draw = [&](const Scene &s) {
      if (DirectVantor::Camera *c = r.FindCamera(camera))
        c->SetPosition(s.cameraX, 0.0f);
      r.SetActiveCamera(camera);
      Frame(0, 3, false, [&](RenderContext &rc) {
        LayerSprites(1);
        Put(Tex(kBlue), s.spriteX, 200, 20, 10);
        PutLight(s.whiteTexture ? white : light, s.lightX, 0, s.whiteTexture ? 300 : 4, s.whiteTexture ? 300 : 3,
                 s.lightColour);
        rc.AddPointLight(s.pointX, 100, 0, s.pointRed, 200, 100, 1.0f, 0.0f, 0.01f, 0.0005f);
      });
      r.ResetActiveCamera();
      return r.GetFrameStats().lightsDrawn;
    };
    // The picture of a scene whose light is drawn: after a frame of another light.
    Scene other;
    other.lightX = -700.0f;
    auto fresh = [&](const Scene &s) {
      draw(other);
      EXPECT_EQ(draw(s), 1u);
      return Picture();
    };

    const Scene still;
    const std::vector<uint8_t> first = fresh(still);
    EXPECT_EQ(draw(still), 0u) << "the same light again";
    EXPECT_EQ(Differing(Picture(), first), 0u);

    std::vector<std::pair<const char *, Scene>> changes;
    auto change = [&](const char *what, auto edit) {
      Scene s;
      edit(s);
      changes.emplace_back(what, s);
    };
    change("the light sprite moved", [](Scene &s) { s.lightX = 40.0f; });
    change("its colour", [](Scene &s) { s.lightColour[1] = 0.9f; });
    change("its texture", [](Scene &s) { s.whiteTexture = true; });
    change("the point light moved", [](Scene &s) { s.pointX = 280.0f; });
    change("its colour", [](Scene &s) { s.pointRed = 40.0f; });
    change("a sprite moved, and the region with it", [](Scene &s) { s.spriteX = 500.0f; });
    change("the camera moved", [](Scene &s) { s.cameraX = 120.0f; });
    for (const auto &[what, scene] : changes)
    {
      SCOPED_TRACE(what);
      const std::vector<uint8_t> expected = fresh(scene);
      draw(still);
      EXPECT_EQ(draw(scene), 1u);
      EXPECT_EQ(Differing(Picture(), expected), 0u);
      EXPECT_GT(Differing(expected, first), 100u) << "the change shows";
    }

    // Drawn into from outside, the target holds no known light.
    draw(still);
    r.ClearRenderTarget(r.GetLightTarget(1), 1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(draw(still), 1u);
    EXPECT_EQ(Differing(Picture(), first), 0u);

    // Each lit layer keeps its own: of two still ones, the second frame
    // draws neither, and moving one light draws that one alone.
    std::vector<uint8_t> twoLayers;
    for (int frame = 0; frame < 3; ++frame)
    {
      Frame(0, 3, false, [&](RenderContext &) {
        Renderer().SetCurrentLayer(0);
        Put(Tex(kGreen), 600, 300, 10, 10);
        PutLight(light, 600, 300, 2, 2, still.lightColour);
        LayerSprites(1);
        if (frame == 2)
          PutLight(light, -600, 0, 2, 2, still.lightColour);
      });
      EXPECT_EQ(r.GetFrameStats().lightsDrawn, frame == 0 ? 2u : frame == 1 ? 0u : 1u) << "frame " << frame;
      if (frame == 0)
        twoLayers = Picture();
      else if (frame == 1)
      {
        EXPECT_EQ(Differing(Picture(), twoLayers), 0u);
      }
    }
  }

  // Opaque sprites hide what is under them, so they are written where they
  // overlap too, and lit as they are written on the blank picture: the
  // picture is byte for byte the blended one, which a translucent sprite
  // off the picture brings back.
  TEST_F(LayerLight, OpaqueSpritesAreWrittenWhereTheyOverlap)
  {
    const Handle red = Tex(kRed), blue = Tex(kBlue), green = Tex(kGreen), half = Tex(kHalfRed);
    const Handle light = Tex("Light.png");
    for (int lit = 0; lit < 2; ++lit)
      for (int layer : {0, 1})
      {
        SCOPED_TRACE(std::string(lit ? "lit" : "unlit") + ", layer " + std::to_string(layer));
        auto frame = [&](bool translucentOffPicture) {
          Frame(0, 3, !lit, [&](RenderContext &r) {
            if (layer == 1)
            {
              r.SetCurrentLayer(0);
              Put(green, 700, -300, 12, 12);
              const float dim[4] = {0.7f, 0.7f, 0.7f, 1.0f};
              PutLight(light, 700, -300, 2, 2, dim);
            }
            r.SetCurrentLayer(layer);
            Put(red, -100, 0, 12, 20, 0.3f);
            Put(blue, 0, 50, 30, 20);
            Put(green, 60, -40, 25, 25, -0.7f);
            Put(red, 300, 200, 6, 6);
            if (translucentOffPicture)
              Put(half, 5000, 5000, 4, 4);
            const float warm[4] = {0.9f, 0.7f, 0.5f, 1.0f};
            PutLight(light, 0, 0, 5, 4, warm);
            r.AddPointLight(-100, 100, 0, 100, 150, 255, 1.0f, 0.0f, 0.01f, 0.001f);
          });
          return Picture();
        };
        const std::vector<uint8_t> blended = frame(true);
        EXPECT_EQ(Differing(frame(false), blended), 0u);
        EXPECT_GT(Count(0, 0, m_width, m_height, [](const Pixel &p) { return p.b > 40; }), 10000);
      }
  }
}
