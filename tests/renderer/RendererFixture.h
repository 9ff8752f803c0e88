#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/Window.h"
#include "renderer/RenderContext.h"

namespace RendererTest
{
  struct Pixel
  {
    int r, g, b, a;
  };

  // The test textures, named relative to the content folder.
  inline const char *kRed = "../tests/renderer/data/Red50x25.png";  // 50x25 opaque red
  inline const char *kBlue = "../tests/renderer/data/Blue16.png";
  inline const char *kGreen = "../tests/renderer/data/Green16.png";
  inline const char *kHalfRed = "../tests/renderer/data/HalfRed4.png";  // red at alpha 128
  inline const char *kRedBlue = "../tests/renderer/data/RedBlue32.png";  // left red, right blue

  // A hidden 1920x1080 window with a renderer on it, shared by the tests of one
  // suite; each suite gets its own, so one that loads no font stays without.
  class RendererSuite : public ::testing::Test
  {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static DirectVantor::RenderContext &Renderer() { return *s_renderer; }
    static DirectVantor::Handle Texture(const char *name);
    static int Font();  // loads "Arial" once per suite

    // Clears, starts a pass with the camera state, runs the draws, ends the pass.
    template <typename Draws> void Frame(int camState, uint32_t layers, bool noLight, Draws draws)
    {
      Renderer().ClearFrame();
      Renderer().SetCamState(camState);
      Renderer().StartBatches(layers, noLight);
      draws(Renderer());
      Renderer().EndPass();
    }
    void ReadBack();
    Pixel At(int x, int y) const;
    // Pixels of the rectangle [x0, x1) x [y0, y1) matching a predicate.
    template <typename Test> int Count(int x0, int y0, int x1, int y1, Test test) const
    {
      int count = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          if (test(At(x, y)))
            ++count;
      return count;
    }

    // Screen-state sprite of a given pixel rectangle.
    static void ScreenSprite(DirectVantor::Handle texture, float x, float y, float w, float h, float z = 0.0f);

    std::vector<uint8_t> m_pixels;
    int m_width = 0;
    int m_height = 0;

    static std::unique_ptr<Platform::Window> s_window;
    static DirectVantor::RenderContext *s_renderer;
    static int s_font;
  };

  testing::AssertionResult Near(const Pixel &actual, const Pixel &expected, int tolerance = 3);
}
