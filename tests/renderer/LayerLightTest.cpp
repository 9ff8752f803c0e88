#include "RendererFixture.h"

#include <map>
#include <string>

#include "platform/gpu/GpuDevice.h"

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

namespace RendererTest
{
  namespace
  {
    // Window sizes whose letterboxed picture reads its light off texel
    // centres, those (1360x768, 1680x1050) with a margin of half a pixel, and
    // one larger than the light target.
    const int s_windowSizes[][2] = {{1920, 1080}, {1366, 768}, {1360, 768}, {1680, 1050}, {1024, 768},
                                    {1536, 864},  {1280, 720}, {2560, 1440}};

    // Each size drawn into a window of that size, as the game full screen
    // draws, and into a texture of ours as the back buffer.
    class LetterboxedLight : public LayerLight
    {
    protected:
      void TearDown() override
      {
        Renderer().GetSwapChain()->AllowDrawingIntoWindow(true);
        Renderer().SetLetterboxLock(false);
        Renderer().Resize(1920, 1080);
      }

      // False when the window cannot be made (larger than the screen).
      bool DrawAt(const int size[2], bool intoWindow)
      {
        if (intoWindow && s_window->GetClientSize().width != size[0])
        {
          // One GL context at a time: the renderer goes with its window.
          m_loaded.clear();
          TearDownTestSuite();
          s_window = std::make_unique<Platform::Window>();
          if (!s_window->Create("renderer test", size[0], size[1]))
            return false;
          s_renderer = DirectVantor::CreateRenderContext();
          if (!s_renderer || !s_renderer->Initialize(s_window->GetNative(), static_cast<float>(size[0]),
                                                      static_cast<float>(size[1])))
            return false;
          s_renderer->SetVSync(false);
          RendererSuite::SetUp();
        }
        Platform::GpuSwapChain *chain = Renderer().GetSwapChain();
        chain->AllowDrawingIntoWindow(intoWindow);
        Renderer().SetLetterboxLock(true);
        Renderer().Resize(size[0], size[1]);
        if (chain->DrawsIntoWindow() != intoWindow)
          return false;
        // The held lights were drawn for the last size.
        for (uint32_t layer = 0; layer < RenderContext::kLayers; ++layer)
          Renderer().ClearRenderTarget(Renderer().GetLightTarget(layer), 0.0f, 0.0f, 0.0f, 0.0f);
        return true;
      }

      // Where the picture lies in the window, as its bands show.
      void PictureRows(int &top, int &bottom, int column)
      {
        top = 0;
        while (top < m_height && At(column, top).r == 0 && At(column, top).g == 0 && At(column, top).b == 0)
          ++top;
        bottom = m_height;
        while (bottom > top && At(column, bottom - 1).r == 0 && At(column, bottom - 1).g == 0 &&
               At(column, bottom - 1).b == 0)
          --bottom;
      }
    };
  }

  // Opaque sprites written on the blank picture and lit as they are written
  // give the bytes the blended sprites multiplied by their light afterwards
  // give, at every window size: a title's lit floor and walls, and a round's
  // three lit layers with emissive sprites over the second.
  TEST_F(LetterboxedLight, OpaqueWritesGiveTheBlendedBytesAtEveryWindowSize)
  {
    // Loaded again by each renderer.
    Handle red, blue, green, half, light, white;
    auto load = [&] {
      red = Tex(kRed), blue = Tex(kBlue), green = Tex(kGreen), half = Tex(kHalfRed);
      light = Tex("Light.png"), white = Tex("White.png");
    };
    auto title = [&](RenderContext &r) {
      r.SetCurrentLayer(0);
      Put(white, 0, -480, 1920 / 8.0f, 120 / 8.0f);  // the floor, from edge to edge
      Put(blue, -900, 0, 8, 70);                      // the walls
      Put(blue, 900, 0, 8, 70);
      Put(green, -300, -150, 30, 4, 0.05f);  // ledges, one turned
      Put(red, 250, 120, 9, 2);
      Put(red, 0, 0, 40, 45);  // a sign over all of the picture but its edges
      const float warm[4] = {0.95f, 0.8f, 0.6f, 1.0f};
      PutLight(light, 0, -100, 7, 5, warm);
      const float cold[4] = {0.3f, 0.4f, 0.7f, 1.0f};
      PutLight(light, -700, 380, 4, 4, cold, 0.4f);
      r.AddPointLight(-500, -400, 0, 255, 220, 180, 1.0f, 0.0f, 0.01f, 0.0004f);
      r.AddPointLight(600, 300, 0, 120, 160, 255, 1.0f, 0.0f, 0.02f, 0.001f);
    };
    auto round = [&](RenderContext &r) {
      title(r);
      r.SetCurrentLayer(1);
      Put(green, -400, -200, 6, 6);
      Put(half, 300, 100, 30, 30);
      const float lamp[4] = {0.8f, 0.8f, 0.5f, 1.0f};
      PutLight(light, -200, 0, 6, 4, lamp);
      const float glow[4] = {0.2f, 0.9f, 0.3f, 0.7f};
      PutLight(white, -400, -200, 100, 100, glow, 0.0f, true);
      r.SetCurrentLayer(2);
      Put(blue, 500, -300, 10, 10, 0.3f);
      PutLight(light, 500, -300, 2, 2, lamp);
      r.AddPointLight(400, -250, 0, 255, 100, 100, 1.0f, 0.0f, 0.01f, 0.001f);
    };
    for (const auto &size : s_windowSizes)
      for (bool intoWindow : {false, true})
      {
        if (!DrawAt(size, intoWindow))
        {
          EXPECT_TRUE(intoWindow && size[0] > 1920) << size[0] << "x" << size[1] << " cannot be drawn";
          continue;
        }
        load();
        for (int scene = 0; scene < 2; ++scene)
        {
          SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << (intoWindow ? " window" : " texture")
                                          << (scene ? ", a round" : ", the title"));
        auto frame = [&](bool opaqueWrite) {
          Frame(0, 3, false, [&](RenderContext &r) {
            scene ? round(r) : title(r);
            // A translucent sprite off the picture makes the first layer's
            // sprites be blended, then multiplied by the light.
            r.SetCurrentLayer(0);
            if (!opaqueWrite)
              Put(half, 5000, 5000, 4, 4);
          });
          return Picture();
        };
          const std::vector<uint8_t> blended = frame(false);
          EXPECT_EQ(Differing(frame(true), blended), 0u);
          EXPECT_GT(Count(0, 0, m_width, m_height, [](const Pixel &p) { return p.r > 40; }), 10000);
        }
      }
  }

  // The picture's first and last rows and columns are lit like their
  // neighbours, whichever way a lit layer is laid on and wherever its
  // letterbox margin puts it: a layer lit dim above and bright below, where
  // reading the light past its edge would bring in the other edge's.
  TEST_F(LetterboxedLight, ThePicturesEdgesAreLitLikeTheirNeighbours)
  {
    Handle white, half;
    enum class Laid
    {
      WrittenLitOnTheBlankPicture,
      BlendedOnTheBlankPicture,
      ComposedInOnePass,
      ComposedUnderEmissiveSprites,
    };
    const Laid ways[] = {Laid::WrittenLitOnTheBlankPicture, Laid::BlendedOnTheBlankPicture, Laid::ComposedInOnePass,
                         Laid::ComposedUnderEmissiveSprites};
    for (const auto &size : s_windowSizes)
      for (bool intoWindow : {false, true})
      {
        if (!DrawAt(size, intoWindow))
        {
          EXPECT_TRUE(intoWindow && size[0] > 1920) << size[0] << "x" << size[1] << " cannot be drawn";
          continue;
        }
        white = Tex("White.png"), half = Tex(kHalfRed);
      for (Laid laid : ways)
      {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << (intoWindow ? " window" : " texture")
                                        << ", laid on " << static_cast<int>(laid));
        Frame(0, 3, false, [&](RenderContext &r) {
          const float dim[4] = {0.25f, 0.25f, 0.25f, 1.0f}, bright[4] = {0.75f, 0.75f, 0.75f, 1.0f};
          if (laid == Laid::ComposedInOnePass || laid == Laid::ComposedUnderEmissiveSprites)
          {
            // A lit layer under it, off the picture's edges.
            r.SetCurrentLayer(0);
            Put(white, 0, 0, 10, 10);
            PutLight(white, 0, 0, 20, 20, bright);
          }
          // Two sprites from the top edge to the bottom, at the sides: the
          // layer's passes are cut to them.
          r.SetCurrentLayer(1);
          Put(white, -700, 0, 600, 1200);
          Put(white, 700, 0, 600, 1200);
          if (laid == Laid::BlendedOnTheBlankPicture)
            Put(half, 5000, 5000, 4, 4);
          PutLight(white, 0, 270, 2000, 540, dim);
          PutLight(white, 0, -270, 2000, 540, bright);
          if (laid == Laid::ComposedUnderEmissiveSprites)
          {
            const float faint[4] = {0.0f, 0.0f, 0.0f, 0.01f};
            PutLight(white, 0, 0, 10, 10, faint, 0.0f, true);
          }
        });
        ReadBack();
        const DirectVantor::Viewport &viewport = Renderer().GetViewport();
        const int column = m_width / 8;
        int top = 0, bottom = 0;
        PictureRows(top, bottom, column);
        if (bottom - top != viewport.height)
        {
          ADD_FAILURE() << "the picture's rows " << top << " to " << bottom << " are not all lit";
          continue;
        }
        EXPECT_TRUE(Near(At(column, top), At(column, top + 1), 0));
        EXPECT_TRUE(Near(At(column, bottom - 1), At(column, bottom - 2), 0));
        EXPECT_TRUE(Near(At(column, top), {64, 64, 64, 255}, 2));
        EXPECT_TRUE(Near(At(column, bottom - 1), {191, 191, 191, 255}, 2));
        const int left = static_cast<int>(viewport.offsetX), right = left + viewport.width;
        const int row = top + 2;
        EXPECT_TRUE(Near(At(left, row), At(left + 1, row), 0));
        EXPECT_TRUE(Near(At(right - 1, row), At(right - 2, row), 0));
      }
      }
  }
}
