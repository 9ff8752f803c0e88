// The arena hazards and the explosions: falling rocks with their landing
// marks, saw blades, the kill box, the pinwheel, the saucer and its missile,
// blasts and acid pools.

#include "ArtSet.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
  using Art::Canvas;
  using Art::Color;

  constexpr float kPi = 3.14159265f;
  constexpr Color kDark{30, 30, 36, 255};
  constexpr Color kSteel{170, 178, 190, 255};
  constexpr Color kSteelDark{90, 96, 108, 255};
  constexpr Color kRed{225, 40, 40, 255};

  // A toothed saw blade filling the canvas.
  Canvas SawBlade(int size, int teeth, Color body, Color edge)
  {
    // Proportions follow the size, so one routine serves both the 96-pixel grinder and the
    // 64-pixel blade on the kill box. Each shape is drawn over the one before, so the order runs
    // from the teeth inward to the hub.
    Canvas canvas(size, size);
    float c = size / 2.0f;
    // One pixel short of the border, so the tips stay on the canvas: at size 96 the centre is 48
    // and a tip reaches 47 out.
    float outer = c - 1.0f;
    float inner = outer * 0.78f;
    std::vector<std::pair<float, float>> points;
    // Two points per tooth, a tip then a notch. Twelve teeth give 24 points 15 degrees apart; the
    // last sits at 345 degrees, so the starting point isn't repeated.
    for (int i = 0; i < teeth * 2; ++i)
    {
      float angle = kPi * static_cast<float>(i) / static_cast<float>(teeth);
      float r = (i % 2 == 0) ? outer : inner;
      points.push_back({c + r * std::cos(angle), c + r * std::sin(angle)});
    }
    canvas.Polygon(points, edge);
    // Slightly smaller than the notch radius, which leaves a rim in the edge colour. At size 96
    // the notches lie about 36.7 out and the body ends near 33.7.
    canvas.Circle(c, c, inner * 0.92f, body);
    canvas.Ring(c, c, inner * 0.55f, size * 0.03f, kSteelDark);
    canvas.Circle(c, c, size * 0.1f, kDark);
    return canvas;
  }
}

ART_SET(AsteroidArt)
{
  Canvas rock(64, 64);
  std::vector<std::pair<float, float>> outline;
  // Uneven reaches make the rock lumpy. With the centre at 32, none may exceed 32 or the outline
  // leaves the canvas; the largest, 30, leaves 2 pixels.
  const float radii[10] = {29, 26, 30, 27, 24, 29, 28, 25, 30, 26};
  for (int i = 0; i < 10; ++i)
  {
    float angle = 2.0f * kPi * static_cast<float>(i) / 10.0f;
    outline.push_back({32.0f + radii[i] * std::cos(angle), 32.0f + radii[i] * std::sin(angle)});
  }
  rock.Polygon(outline, Color{120, 96, 78, 255});
  rock.Circle(24.0f, 24.0f, 7.0f, Color{92, 72, 58, 255});
  rock.Circle(40.0f, 38.0f, 5.0f, Color{92, 72, 58, 255});
  rock.Circle(28.0f, 44.0f, 3.5f, Color{92, 72, 58, 255});
  out.Texture("asteroid.png", rock);

  Canvas warning(96, 96);
  warning.Ring(48.0f, 48.0f, 44.0f, 6.0f, kRed);
  warning.Ring(48.0f, 48.0f, 28.0f, 4.0f, Color{225, 40, 40, 180});
  warning.Circle(48.0f, 48.0f, 8.0f, kRed);
  out.Texture("red_circle_warning.png", warning);
}

ART_SET(GrinderArt)
{
  out.Texture("grinder.png", SawBlade(96, 12, kSteel, Color{210, 214, 222, 255}));
  Canvas box(128, 128);
  box.RoundRect(0.0f, 0.0f, 128.0f, 128.0f, 10.0f, kSteelDark);
  box.RectOutline(4.0f, 4.0f, 120.0f, 120.0f, 6.0f, Color{240, 200, 40, 255});
  // Slanted stripes, each leaning 24 pixels to the right as it rises and starting 28 after the
  // last, so their ends run from x 12 to 120.
  for (int i = 0; i < 4; ++i)
    box.Line(12.0f + 28.0f * i, 116.0f, 36.0f + 28.0f * i, 12.0f, 8.0f, Color{240, 200, 40, 255});
  // An offset of 32 centres the 64-pixel blade on the 128-pixel box. It comes last so that it lies
  // over the stripes.
  box.Blit(SawBlade(64, 10, kSteel, Color{210, 214, 222, 255}), 32, 32);
  out.Texture("killbox.png", box);
}

ART_SET(PinwheelArt)
{
  Canvas wheel(256, 256);
  const Color blades[4] = {{230, 70, 60, 255}, {240, 200, 50, 255}, {70, 170, 230, 255}, {90, 200, 90, 255}};
  for (int i = 0; i < 4; ++i)
  {
    float a = kPi / 2.0f * static_cast<float>(i);
    // Blades start 90 degrees apart but span only 60, leaving 30-degree gaps. The first runs from
    // its long corner at (252, 128) to a shorter one near (173, 206), which gives the wheel its
    // lopsided, turning look.
    float b = a + kPi / 3.0f;
    wheel.Polygon({{128.0f, 128.0f},
                   {128.0f + 124.0f * std::cos(a), 128.0f + 124.0f * std::sin(a)},
                   {128.0f + 90.0f * std::cos(b), 128.0f + 90.0f * std::sin(b)}},
                  blades[i]);
  }
  // Covers the point where all four blades meet.
  wheel.Circle(128.0f, 128.0f, 18.0f, kDark);
  wheel.Circle(128.0f, 128.0f, 8.0f, kSteel);
  out.Texture("pinwheel.png", wheel);
}

ART_SET(SaucerArt)
{
  Canvas saucer(160, 96);
  saucer.Circle(80.0f, 40.0f, 28.0f, Color{140, 220, 255, 200});
  // Drawn after the dome, whose circle reaches down to y 68, so the hull hides its lower part. The
  // corner radius is half the height, which rounds the ends fully.
  saucer.RoundRect(8.0f, 44.0f, 144.0f, 26.0f, 13.0f, kSteel);
  saucer.Rect(20.0f, 54.0f, 120.0f, 4.0f, kSteelDark);
  for (int i = 0; i < 5; ++i)
    saucer.Circle(28.0f + 26.0f * i, 66.0f, 4.0f, Color{255, 230, 90, 255});
  out.Texture("saucer.png", saucer);

  Canvas missile(32, 64);
  // The nose points up, towards y 0, and its base meets the body at y 18. The two fins mirror each
  // other about x 16.
  missile.Polygon({{16.0f, 2.0f}, {28.0f, 18.0f}, {4.0f, 18.0f}}, kRed);
  missile.Rect(6.0f, 18.0f, 20.0f, 34.0f, kSteel);
  missile.Polygon({{6.0f, 44.0f}, {0.0f, 62.0f}, {10.0f, 52.0f}}, kSteelDark);
  missile.Polygon({{26.0f, 44.0f}, {32.0f, 62.0f}, {22.0f, 52.0f}}, kSteelDark);
  out.Texture("saucer_missile.png", missile);
}

ART_SET(ExplosionArt)
{
  Canvas blast(128, 128);
  blast.RadialGlow(64.0f, 64.0f, 62.0f, Color{255, 150, 40, 255});
  std::vector<std::pair<float, float>> star;
  for (int i = 0; i < 16; ++i)
  {
    float angle = 2.0f * kPi * static_cast<float>(i) / 16.0f;
    // Alternating reaches make eight spikes from 16 points. The pale core drawn later has radius
    // 22, inside the 30 of the notches, so orange shows all round it.
    float r = (i % 2 == 0) ? 56.0f : 30.0f;
    star.push_back({64.0f + r * std::cos(angle), 64.0f + r * std::sin(angle)});
  }
  blast.Polygon(star, Color{255, 190, 60, 255});
  blast.Circle(64.0f, 64.0f, 22.0f, Color{255, 245, 200, 255});
  out.Texture("explosion.png", blast);

  Canvas acid(128, 128);
  acid.RadialGlow(64.0f, 64.0f, 62.0f, Color{120, 255, 60, 220});
  acid.Ring(64.0f, 64.0f, 56.0f, 5.0f, Color{90, 220, 40, 255});
  acid.Circle(44.0f, 52.0f, 8.0f, Color{180, 255, 120, 255});
  acid.Circle(80.0f, 74.0f, 6.0f, Color{180, 255, 120, 255});
  out.Texture("acid_splash.png", acid);

  Canvas fire(32, 32);
  fire.RadialGlow(16.0f, 16.0f, 15.0f, Color{255, 120, 30, 255});
  fire.Circle(16.0f, 18.0f, 5.0f, Color{255, 230, 120, 255});
  out.Texture("fire.png", fire);
}
