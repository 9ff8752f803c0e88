// The pickups: weapon crates marked with their weapon, power-up capsules
// marked with their symbol.

#include "ArtSet.h"

#include <string>

namespace
{
  using Art::Canvas;
  using Art::Color;

  constexpr Color kInk{20, 22, 28, 255};

  Canvas Crate(Color colour, const std::string &label)
  {
    Canvas canvas(64, 64);
    canvas.RoundRect(2.0f, 2.0f, 60.0f, 60.0f, 8.0f, colour);
    canvas.RectOutline(6.0f, 6.0f, 52.0f, 52.0f, 3.0f, kInk);
    canvas.Text(10.0f, 22.0f, 20.0f, label, kInk);
    return canvas;
  }

  Canvas Capsule(Color colour)
  {
    Canvas canvas(64, 64);
    canvas.RadialGlow(32.0f, 32.0f, 31.0f, Color{colour.r, colour.g, colour.b, 160});
    canvas.Circle(32.0f, 32.0f, 22.0f, colour);
    canvas.Ring(32.0f, 32.0f, 22.0f, 3.0f, kInk);
    return canvas;
  }
}

ART_SET(WeaponPickupArt)
{
  out.Texture("AutoPickup.png", Crate(Color{90, 170, 240, 255}, "AUTO"));
  out.Texture("ShotgunPickup.png", Crate(Color{240, 160, 60, 255}, "SHOT"));
  out.Texture("MissilePickup.png", Crate(Color{230, 80, 80, 255}, "RKT"));
}

ART_SET(PowerUpPickupArt)
{
  Canvas shield = Capsule(Color{80, 170, 255, 255});
  shield.Polygon({{32.0f, 16.0f}, {46.0f, 22.0f}, {44.0f, 38.0f}, {32.0f, 48.0f}, {20.0f, 38.0f}, {18.0f, 22.0f}},
                 Color{230, 245, 255, 255});
  out.Texture("PowerUpPickup_Shield.png", shield);

  Canvas damage = Capsule(Color{240, 70, 60, 255});
  damage.Text(17.0f, 22.0f, 20.0f, "X2", Color{255, 245, 220, 255});
  out.Texture("PowerUpPickup_Damage.png", damage);

  Canvas explosive = Capsule(Color{250, 170, 40, 255});
  explosive.Circle(30.0f, 36.0f, 10.0f, kInk);
  explosive.Line(36.0f, 28.0f, 44.0f, 18.0f, 3.0f, kInk);
  explosive.Circle(45.0f, 17.0f, 3.0f, Color{255, 240, 120, 255});
  out.Texture("PowerUpPickup_Explosive.png", explosive);
}
