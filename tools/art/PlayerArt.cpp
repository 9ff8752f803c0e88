// The players' pictures besides the robot: projectiles, the aiming arrow,
// hit sparks, the explosion, the spawn ring and the dash flame. Drawn in
// white and greys where the game tints them per player.

#include "ArtSet.h"

#include <cmath>

namespace
{
  constexpr Art::Color kWhite{255, 255, 255, 255};
  constexpr Art::Color kCore{255, 250, 220, 255};
  constexpr Art::Color kHot{255, 200, 80, 255};
  constexpr Art::Color kFire{255, 110, 30, 230};
  constexpr Art::Color kSmoke{90, 90, 100, 200};
  constexpr Art::Color kMetal{170, 180, 195, 255};
  constexpr Art::Color kDark{40, 44, 52, 255};
}

ART_SET(ProjectileArt)
{
  // A glowing slug with a bright core.
  Art::Canvas bullet(32, 32);
  bullet.RadialGlow(16.0f, 16.0f, 15.0f, {120, 220, 255, 200});
  bullet.Circle(16.0f, 16.0f, 6.0f, kCore);
  out.Texture("Bullet.png", bullet);

  Art::Canvas pellet(24, 24);
  pellet.RadialGlow(12.0f, 12.0f, 11.0f, {255, 190, 90, 200});
  pellet.Circle(12.0f, 12.0f, 4.0f, kCore);
  out.Texture("Pellet.png", pellet);

  // A rocket pointing right: body, nose cone, fins and its exhaust.
  Art::Canvas rocket(64, 32);
  rocket.RadialGlow(10.0f, 16.0f, 10.0f, kFire);
  rocket.RoundRect(14.0f, 11.0f, 34.0f, 10.0f, 4.0f, kMetal);
  rocket.Polygon({{48.0f, 11.0f}, {60.0f, 16.0f}, {48.0f, 21.0f}}, {220, 60, 50, 255});
  rocket.Polygon({{16.0f, 11.0f}, {24.0f, 11.0f}, {14.0f, 3.0f}}, kDark);
  rocket.Polygon({{16.0f, 21.0f}, {24.0f, 21.0f}, {14.0f, 29.0f}}, kDark);
  rocket.RectOutline(14.0f, 11.0f, 34.0f, 10.0f, 1.5f, kDark);
  out.Texture("Rocket.png", rocket);

  // A shot's trail: soft white puffs, tinted by the projectile's particle
  // colours, with no hard edge so a row of them reads as one streak.
  Art::Canvas trail(32, 32);
  trail.RadialGlow(16.0f, 16.0f, 15.0f, kWhite);
  trail.RadialGlow(16.0f, 16.0f, 7.0f, kWhite);
  out.Texture("Trail.png", trail);
}

ART_SET(AimArt)
{
  // A chevron pointing right (rotation 0 aims along +x), tinted per player.
  Art::Canvas arrow(64, 64);
  arrow.Polygon({{12.0f, 14.0f}, {54.0f, 32.0f}, {12.0f, 50.0f}, {22.0f, 32.0f}}, kWhite);
  out.Texture("AimingArrow.png", arrow);
}

ART_SET(ImpactArt)
{
  // A star of sparks for a hit.
  Art::Canvas hit(64, 64);
  hit.RadialGlow(32.0f, 32.0f, 30.0f, {255, 240, 200, 200});
  for (int i = 0; i < 8; ++i)
  {
    float a = static_cast<float>(i) * 0.785398f;
    float r = i % 2 ? 18.0f : 28.0f;
    hit.Line(32.0f, 32.0f, 32.0f + r * std::cos(a), 32.0f + r * std::sin(a), 3.0f, kCore);
  }
  out.Texture("Hit.png", hit);

  // A fireball: smoke rim, fire, hot core.
  Art::Canvas boom(128, 128);
  boom.Circle(64.0f, 64.0f, 58.0f, kSmoke);
  boom.Circle(58.0f, 60.0f, 46.0f, kFire);
  boom.Circle(70.0f, 70.0f, 36.0f, kHot);
  boom.RadialGlow(64.0f, 64.0f, 30.0f, kCore);
  out.Texture("Explosion.png", boom);
}

ART_SET(SpawnArt)
{
  // The spawn ring (tinted per player) and the dash flame.
  Art::Canvas ring(128, 128);
  ring.Ring(64.0f, 64.0f, 56.0f, 6.0f, kWhite);
  ring.Ring(64.0f, 64.0f, 42.0f, 3.0f, {255, 255, 255, 160});
  ring.RadialGlow(64.0f, 64.0f, 40.0f, {255, 255, 255, 90});
  out.Texture("SpawnRing.png", ring);

  Art::Canvas flame(64, 32);
  flame.Polygon({{2.0f, 16.0f}, {40.0f, 4.0f}, {62.0f, 16.0f}, {40.0f, 28.0f}}, kFire);
  flame.Polygon({{20.0f, 16.0f}, {44.0f, 9.0f}, {58.0f, 16.0f}, {44.0f, 23.0f}}, kHot);
  out.Texture("DashFlame.png", flame);
}
