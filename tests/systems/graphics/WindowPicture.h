#pragma once

#include "renderer/RenderContext.h"
#include "systems/graphics/VantorGraphics.h"

#include <cstdint>
#include <vector>

namespace Framework::Testing
{
  struct Pixel
  {
    int r, g, b;
  };

  // The window's picture as read back after a frame, rows top first, and the
  // window pixels of world points under the default game camera (one world
  // unit is one pixel of the 1920 x 1080 picture, y grows upwards, and the
  // picture is scaled into the letterboxed part of the window).
  class WindowPicture
  {
  public:
    bool ReadBack() { return GRAPHICS->GetRenderer()->ReadBackBuffer(m_pixels, m_width, m_height); }

    Pixel At(int x, int y) const
    {
      const uint8_t *p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
      return {p[0], p[1], p[2]};
    }

    // Pixels of a rectangle (inclusive, window pixels) that pass the test.
    template <typename Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const
    {
      int found = 0;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
          if (x >= 0 && y >= 0 && x < m_width && y < m_height && test(At(x, y)))
            ++found;
      return found;
    }

    int WorldX(float x) const
    {
      const DirectVantor::Viewport &view = GRAPHICS->GetRenderer()->GetViewport();
      return static_cast<int>(view.offsetX + (960.0f + x) * static_cast<float>(view.width) / 1920.0f);
    }
    int WorldY(float y) const
    {
      const DirectVantor::Viewport &view = GRAPHICS->GetRenderer()->GetViewport();
      return static_cast<int>(view.offsetY + (540.0f - y) * static_cast<float>(view.height) / 1080.0f);
    }

    std::vector<uint8_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
  };
}
