// The graphics components' own pictures: the aiming crosshair, the default
// animation sheet and atlas, particle and light textures, and the arena
// pieces of the intro level (floor, walls, ledge).

#include "ArtSet.h"

#include <cmath>
#include <string>

namespace
{
  using Art::Canvas;
  using Art::Color;

  constexpr Color kWhite{255, 255, 255, 255};
  constexpr float kPi = 3.14159265f;
}

ART_SET(CrosshairArt)
{
  Canvas canvas(64, 64);
  canvas.Ring(32.0f, 32.0f, 22.0f, 4.0f, kWhite);
  canvas.Line(32.0f, 2.0f, 32.0f, 20.0f, 4.0f, kWhite);
  canvas.Line(32.0f, 44.0f, 32.0f, 62.0f, 4.0f, kWhite);
  canvas.Line(2.0f, 32.0f, 20.0f, 32.0f, 4.0f, kWhite);
  canvas.Line(44.0f, 32.0f, 62.0f, 32.0f, 4.0f, kWhite);
  canvas.Circle(32.0f, 32.0f, 3.0f, kWhite);
  out.Texture("Crosshair.png", canvas);
}

// The animated sprite's default sheet: 4 columns by 2 rows of 64-pixel
// cells, each its own colour with its frame number, so a picture shows at
// once which frame is up.
ART_SET(SpriteSheetArt)
{
  const Color colours[8] = {{230, 60, 60, 255},  {240, 150, 40, 255}, {235, 220, 50, 255}, {80, 200, 80, 255},
                            {50, 190, 210, 255}, {60, 100, 230, 255}, {150, 80, 220, 255}, {230, 90, 180, 255}};
  Canvas sheet(256, 128);
  for (int i = 0; i < 8; ++i)
  {
    const float x = static_cast<float>((i % 4) * 64), y = static_cast<float>((i / 4) * 64);
    sheet.RoundRect(x + 2.0f, y + 2.0f, 60.0f, 60.0f, 10.0f, colours[i]);
    sheet.RoundRect(x + 8.0f, y + 8.0f, 48.0f, 48.0f, 8.0f, {20, 22, 30, 255});
    const std::string number = std::to_string(i);
    sheet.Text(x + 32.0f - Art::TextWidth(28.0f, number) * 0.5f, y + 18.0f, 28.0f, number, colours[i]);
  }
  out.Texture("spritesheet.png", sheet);
}

// The atlas every SpineSprite and SpineLight names until it is told
// otherwise: entity "ninja", sequence "idle", a crouched figure breathing.
ART_SET(NinjaArt)
{
  const int frames = 4, size = 128;
  Canvas sheet(size * frames, size);
  for (int f = 0; f < frames; ++f)
  {
    const float ox = static_cast<float>(f * size);
    const float bob = std::sin(static_cast<float>(f) / frames * 2.0f * kPi) * 3.0f;
    const Color body{34, 36, 48, 255}, skin{232, 196, 160, 255}, band{210, 40, 40, 255};
    sheet.Line(ox + 52.0f, 92.0f, ox + 44.0f, 122.0f, 12.0f, body);
    sheet.Line(ox + 74.0f, 92.0f, ox + 84.0f, 122.0f, 12.0f, body);
    sheet.RoundRect(ox + 40.0f, 52.0f + bob, 48.0f, 46.0f, 12.0f, body);
    sheet.Line(ox + 86.0f, 62.0f + bob, ox + 104.0f, 80.0f + bob, 9.0f, body);
    sheet.Line(ox + 42.0f, 62.0f + bob, ox + 26.0f, 82.0f + bob, 9.0f, body);
    sheet.Circle(ox + 64.0f, 36.0f + bob, 20.0f, body);
    sheet.RoundRect(ox + 50.0f, 30.0f + bob, 30.0f, 10.0f, 4.0f, skin);
    sheet.Rect(ox + 46.0f, 22.0f + bob, 36.0f, 5.0f, band);
    sheet.Line(ox + 46.0f, 24.0f + bob, ox + 30.0f, 18.0f + bob + f * 2.0f, 4.0f, band);
    sheet.Circle(ox + 70.0f, 35.0f + bob, 2.5f, {20, 20, 20, 255});
  }
  out.Atlas("ninja.atlas", "ninja.png", sheet, size, size, {{"ninja", "idle", frames}});
}

// Particles: white, so the systems' colours tint them.
ART_SET(ParticleArt)
{
  Canvas dot(32, 32);
  dot.RadialGlow(16.0f, 16.0f, 16.0f, kWhite);
  dot.Circle(16.0f, 16.0f, 6.0f, kWhite);
  out.Texture("Particle.png", dot);

  Canvas spark(32, 32);
  spark.Line(16.0f, 2.0f, 16.0f, 30.0f, 3.0f, kWhite);
  spark.Line(2.0f, 16.0f, 30.0f, 16.0f, 3.0f, kWhite);
  spark.RadialGlow(16.0f, 16.0f, 12.0f, kWhite);
  out.Texture("Spark.png", spark);

  Canvas smoke(64, 64);
  smoke.RadialGlow(32.0f, 32.0f, 30.0f, {255, 255, 255, 160});
  smoke.RadialGlow(24.0f, 26.0f, 18.0f, {255, 255, 255, 120});
  smoke.RadialGlow(40.0f, 38.0f, 18.0f, {255, 255, 255, 120});
  out.Texture("Smoke.png", smoke);
}

// Light shapes for sprite lights: a round pool and a cone.
ART_SET(LightArt)
{
  Canvas pool(256, 256);
  pool.RadialGlow(128.0f, 128.0f, 128.0f, kWhite);
  out.Texture("Light.png", pool);

  Canvas cone(256, 256);
  for (int i = 0; i < 24; ++i)
  {
    const float t = static_cast<float>(i) / 24.0f;
    const float half = 8.0f + t * 110.0f;
    const std::uint8_t alpha = static_cast<std::uint8_t>(40.0f * (1.0f - t));
    cone.Polygon({{128.0f - 8.0f, 0.0f}, {128.0f + 8.0f, 0.0f}, {128.0f + half, 256.0f * t + 10.0f},
                  {128.0f - half, 256.0f * t + 10.0f}},
                 {255, 255, 255, alpha});
  }
  out.Texture("SpotLight.png", cone);
}

// The arena's building blocks, drawn so a tiled sprite repeats them: a
// metal floor plate with rivets, a wall panel and a ledge with a hazard edge.
ART_SET(ArenaArt)
{
  Canvas floor(64, 64);
  floor.VerticalGradient(0.0f, 0.0f, 64.0f, 64.0f, {120, 128, 146, 255}, {70, 76, 92, 255});
  floor.Rect(0.0f, 0.0f, 64.0f, 6.0f, {190, 198, 214, 255});
  floor.Rect(0.0f, 62.0f, 64.0f, 2.0f, {40, 44, 56, 255});
  floor.Rect(62.0f, 6.0f, 2.0f, 56.0f, {50, 54, 66, 255});
  for (float x : {12.0f, 44.0f})
  {
    floor.Circle(x, 20.0f, 3.0f, {180, 186, 200, 255});
    floor.Circle(x, 46.0f, 3.0f, {180, 186, 200, 255});
  }
  out.Texture("Floor.png", floor);

  Canvas wall(64, 64);
  wall.Fill({64, 70, 88, 255});
  wall.RoundRect(4.0f, 4.0f, 56.0f, 56.0f, 6.0f, {92, 100, 122, 255});
  wall.RoundRect(10.0f, 10.0f, 44.0f, 44.0f, 4.0f, {78, 86, 106, 255});
  wall.Line(14.0f, 32.0f, 50.0f, 32.0f, 3.0f, {110, 220, 255, 255});
  out.Texture("Wall.png", wall);

  Canvas ledge(64, 32);
  ledge.VerticalGradient(0.0f, 0.0f, 64.0f, 32.0f, {150, 156, 172, 255}, {86, 92, 108, 255});
  for (int i = 0; i < 4; ++i)
  {
    const float x = static_cast<float>(i * 16);
    ledge.Polygon({{x, 0.0f}, {x + 8.0f, 0.0f}, {x + 2.0f, 6.0f}, {x - 6.0f, 6.0f}}, {240, 200, 40, 255});
  }
  ledge.Rect(0.0f, 30.0f, 64.0f, 2.0f, {40, 44, 56, 255});
  out.Texture("Platform.png", ledge);

  Canvas back(64, 64);
  back.Fill({18, 20, 30, 255});
  back.Line(0.0f, 63.5f, 64.0f, 63.5f, 1.0f, {30, 34, 50, 255});
  back.Line(63.5f, 0.0f, 63.5f, 64.0f, 1.0f, {30, 34, 50, 255});
  out.Texture("Backdrop.png", back);
}
