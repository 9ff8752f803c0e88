#pragma once

#include <cstdint>

namespace DirectVantor
{
  // The picture inside the window: its size in pixels and its letterbox margins.
  struct Viewport
  {
    int32_t width = 0;
    int32_t height = 0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
  };

  // The letterbox arithmetic of a resize, apart from the device so it can be
  // checked on its own. With the lock the picture keeps 16:9 inside the window;
  // without it the picture is the window.
  struct Letterbox
  {
    Viewport viewport;
    float scaleX = 1.0f;  // fraction of the window width the picture uses
    float scaleY = 1.0f;
  };

  // False for a zero or negative window size (a minimized window): the caller
  // keeps what it had.
  bool ComputeLetterbox(int windowWidth, int windowHeight, bool locked, Letterbox &out);
}
