/*
 * Fits a picture into the window and reports its pixel size, its centring margins and the share of
 * each window side it fills.
 */
#include "renderer/Viewport.h"

namespace DirectVantor
{
  bool ComputeLetterbox(int windowWidth, int windowHeight, bool locked, Letterbox &out)
  {
    if (windowWidth <= 0 || windowHeight <= 0)
      return false;
    const float width = static_cast<float>(windowWidth);
    const float height = static_cast<float>(windowHeight);
    float pictureWidth = width, pictureHeight = height;
    if (locked)
    {
      const float aspect = 1.7777778f;
      const float fitted = width / aspect;
      // A locked 1000 by 1000 window gives a fitted height of about 562.5, so the picture takes
      // the full width with margins near 218.75 above and below.
      if (height < fitted)
      {
        pictureHeight = height;
        pictureWidth = height * aspect;
      }
      else
      {
        pictureWidth = width;
        pictureHeight = fitted;
      }
    }
    out.scaleX = pictureWidth / width;
    out.scaleY = pictureHeight / height;
    out.viewport.offsetX = locked ? (width - pictureWidth) * 0.5f : 0.0f;
    out.viewport.offsetY = locked ? (height - pictureHeight) * 0.5f : 0.0f;
    out.viewport.width = static_cast<int32_t>(pictureWidth);
    out.viewport.height = static_cast<int32_t>(pictureHeight);
    return true;
  }
}
