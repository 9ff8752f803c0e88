// Animated effects of the arena's combat: the spinning coin of the coin
// pickups and the blast sheet of the big explosions.

#include "ArtSet.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
  using Art::Canvas;
  using Art::Color;

  constexpr float kPi = 3.14159265f;
  constexpr Color kGold{250, 204, 60, 255};
  constexpr Color kDarkGold{176, 120, 20, 255};
  constexpr Color kShine{255, 246, 190, 255};

  // An upright ellipse (the coin seen at an angle), drawn as a polygon.
  void Ellipse(Canvas &canvas, float cx, float cy, float rx, float ry, Color c)
  {
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < 40; ++i)
    {
      float a = 2.0f * kPi * static_cast<float>(i) / 40.0f;
      points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    canvas.Polygon(points, c);
  }

  // One frame of the spin: the coin turned by `angle` about its upright axis.
  void CoinFrame(Canvas &canvas, float cx, float cy, float r, float angle)
  {
    float width = std::fabs(std::cos(angle));
    float rx = std::max(r * width, 2.5f);
    // The rim shows as the coin turns edge on.
    Ellipse(canvas, cx + (1.0f - width) * 2.0f, cy, rx + 2.0f, r, kDarkGold);
    Ellipse(canvas, cx, cy, rx, r * 0.94f, kGold);
    if (width > 0.35f)
    {
      Ellipse(canvas, cx, cy, rx * 0.62f, r * 0.6f, kDarkGold);
      Ellipse(canvas, cx, cy, rx * 0.5f, r * 0.48f, kGold);
      canvas.Rect(cx - rx * 0.1f, cy - r * 0.32f, std::max(rx * 0.2f, 1.5f), r * 0.64f, kDarkGold);
    }
    canvas.Circle(cx - rx * 0.45f, cy - r * 0.5f, r * 0.12f, kShine);
  }

  // One frame of a blast: a flash that swells into a ring of fire and smoke.
  void BlastFrame(Canvas &canvas, float cx, float cy, float size, float t)
  {
    float r = size * (0.25f + 0.7f * t);
    unsigned char fade = static_cast<unsigned char>(255.0f * (1.0f - 0.7f * t));
    canvas.RadialGlow(cx, cy, r, Color{255, 140, 40, fade});
    std::vector<std::pair<float, float>> star;
    for (int i = 0; i < 18; ++i)
    {
      float angle = 2.0f * kPi * static_cast<float>(i) / 18.0f + t;
      float reach = (i % 2 == 0) ? r * 0.95f : r * 0.55f;
      star.push_back({cx + reach * std::cos(angle), cy + reach * std::sin(angle)});
    }
    canvas.Polygon(star, Color{255, static_cast<unsigned char>(200 - 120 * t), 60, fade});
    if (t < 0.7f)
      canvas.Circle(cx, cy, r * (0.45f - 0.4f * t), Color{255, 248, 210, fade});
    else
      canvas.Ring(cx, cy, r * 0.7f, size * 0.08f, Color{80, 76, 84, fade});
  }
}

ART_SET(EffectArt)
{
  // Eight frames of a turning coin, 64 pixels each, in one row.
  Canvas coins(8 * 64, 64);
  for (int f = 0; f < 8; ++f)
  {
    Canvas frame(64, 64);
    CoinFrame(frame, 32.0f, 32.0f, 28.0f, kPi * static_cast<float>(f) / 8.0f);
    coins.Blit(frame, f * 64, 0);
  }
  out.Texture("coin_spin.png", coins);

  // Eight frames of a blast, 128 pixels each, in one row.
  Canvas blasts(8 * 128, 128);
  for (int f = 0; f < 8; ++f)
  {
    Canvas frame(128, 128);
    BlastFrame(frame, 64.0f, 64.0f, 62.0f, static_cast<float>(f) / 7.0f);
    blasts.Blit(frame, f * 128, 0);
  }
  out.Texture("explosion_sheet.png", blasts);
}
