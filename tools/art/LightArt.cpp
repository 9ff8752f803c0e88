// The arena's group lights: a soft column of light that lights the wall and
// the robots below a ceiling lamp (neighbouring columns overlap to an even
// wash), and the lamp's own glowing beam drawn over the dark backdrop.

#include "ArtSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
  using Art::Canvas;
  using Art::Color;

  constexpr float kPi = 3.14159265f;

  std::uint8_t Alpha(float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

  // A raised cosine over -1..1: copies spaced half its width apart sum to one.
  float Bump(float u) { return std::fabs(u) >= 1.0f ? 0.0f : 0.5f * (1.0f + std::cos(kPi * u)); }

  void Pixel(Canvas &canvas, int x, int y, float alpha)
  {
    if (alpha > 0.0f)
      canvas.Rect(static_cast<float>(x), static_cast<float>(y), 1.0f, 1.0f, Color{255, 255, 255, Alpha(alpha)});
  }
}

ART_SET(ArenaLightArt)
{
  // 64 pixels across stand for 1.25 lamp spacings: flat under the lamp with
  // linear edges a quarter spacing wide, so neighbouring columns overlap to
  // an even wash while each pixel is drawn at most twice. The full column
  // lights the backdrop. The soft one lights the robots and platforms a
  // little less: it keeps its full coverage in alpha and is grey
  // instead, because a layer's point lights are added to its light sprites
  // weighted by their coverage, and a faint coverage would lose the wash.
  const struct
  {
    const char *name;
    float strength;
  } columns[] = {{"LightColumn.png", 1.0f}, {"LightColumnSoft.png", 0.85f}};
  const float ramp = 64.0f * 0.25f / 1.25f;
  for (const auto &kind : columns)
  {
    Canvas column(64, 256);
    for (int y = 0; y < column.Height(); ++y)
    {
      const float down = (y + 0.5f) / static_cast<float>(column.Height());
      const float fall = 0.7f + 0.3f * (1.0f - down);
      const std::uint8_t grey = Alpha(fall * kind.strength);
      for (int x = 0; x < column.Width(); ++x)
      {
        const float edge = std::min(x + 0.5f, 64.0f - (x + 0.5f));
        const std::uint8_t coverage = Alpha(std::min(1.0f, edge / ramp));
        if (coverage > 0)
          column.Rect(static_cast<float>(x), static_cast<float>(y), 1.0f, 1.0f, Color{grey, grey, grey, coverage});
      }
    }
    out.Texture(kind.name, column);
  }

  // The lamp, one spacing wide: a bright core at the top and a faint cone
  // widening downward, short so that little of the screen is drawn twice.
  Canvas beam(64, 128);
  for (int y = 0; y < beam.Height(); ++y)
  {
    const float down = (y + 0.5f) / static_cast<float>(beam.Height());
    const float half = 6.0f + 24.0f * down;
    const float strength = 0.35f * (1.0f - down) * (1.0f - down);
    for (int x = 0; x < beam.Width(); ++x)
    {
      const float u = (x + 0.5f - 32.0f) / half;
      Pixel(beam, x, y, Bump(u) * strength);
    }
  }
  beam.RadialGlow(32.0f, 9.0f, 18.0f, Color{255, 255, 255, 200});
  beam.Circle(32.0f, 7.0f, 5.0f, Color{255, 255, 255, 255});
  out.Texture("LightBeam.png", beam);
}
