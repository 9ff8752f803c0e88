// The pickups: weapon crates with a picture of their weapon, power-up capsules
// marked with their symbol.

#include "ArtSet.h"


namespace
{
  using Art::Canvas;
  using Art::Color;

  constexpr Color kInk{20, 22, 28, 255};

  constexpr Color kMetal{225, 230, 238, 255};
  constexpr Color kFlame{255, 200, 60, 255};

  // A weapon crate: a coloured tile with a dark frame; the weapon's picture
  // is drawn inside the frame (x and y 10..54).
  Canvas Crate(Color colour)
  {
    Canvas canvas(64, 64);
    canvas.RoundRect(2.0f, 2.0f, 60.0f, 60.0f, 8.0f, colour);
    canvas.RectOutline(6.0f, 6.0f, 52.0f, 52.0f, 3.0f, kInk);
    return canvas;
  }

  // The automatic gun: a rifle with its magazine and a burst of three shots.
  Canvas AutoCrate()
  {
    Canvas canvas = Crate(Color{90, 170, 240, 255});
    canvas.RoundRect(12.0f, 24.0f, 26.0f, 10.0f, 2.0f, kInk);   // body
    canvas.Rect(36.0f, 26.0f, 10.0f, 4.0f, kInk);               // barrel
    canvas.Polygon({{24.0f, 33.0f}, {31.0f, 33.0f}, {29.0f, 44.0f}, {23.0f, 44.0f}}, kInk);  // magazine
    canvas.Polygon({{12.0f, 30.0f}, {17.0f, 30.0f}, {15.0f, 40.0f}, {11.0f, 40.0f}}, kInk);  // grip
    canvas.Rect(14.0f, 26.0f, 20.0f, 2.0f, kMetal);
    canvas.Polygon({{46.0f, 28.0f}, {51.0f, 24.0f}, {50.0f, 28.0f}, {51.0f, 32.0f}}, kFlame);  // muzzle flash
    for (float y : {18.0f, 28.0f, 38.0f})
      canvas.RoundRect(46.0f, y - 0.5f, 7.0f, 3.0f, 1.5f, kInk);  // the burst
    return canvas;
  }

  // The shotgun: a long double barrel and a spray of pellets.
  Canvas ShotgunCrate()
  {
    Canvas canvas = Crate(Color{240, 160, 60, 255});
    canvas.Polygon({{11.0f, 34.0f}, {20.0f, 29.0f}, {22.0f, 35.0f}, {13.0f, 42.0f}}, kInk);  // stock
    canvas.Rect(19.0f, 27.0f, 25.0f, 4.0f, kInk);
    canvas.Rect(19.0f, 32.0f, 25.0f, 4.0f, kInk);
    canvas.Rect(24.0f, 28.0f, 18.0f, 1.5f, kMetal);
    canvas.Rect(27.0f, 36.0f, 7.0f, 4.0f, kInk);   // pump
    for (float y : {20.0f, 31.5f, 43.0f})
      canvas.Circle(50.0f, y, 2.5f, kInk);
    canvas.Circle(47.0f, 25.0f, 2.0f, kInk);
    canvas.Circle(47.0f, 38.0f, 2.0f, kInk);
    return canvas;
  }

  // The missile launcher's rocket: body, nose, fins and its jet, rising.
  Canvas MissileCrate()
  {
    Canvas canvas = Crate(Color{230, 80, 80, 255});
    canvas.Polygon({{19.0f, 45.0f}, {10.0f, 54.0f}, {15.0f, 47.0f}, {17.0f, 43.0f}}, kFlame);  // jet
    canvas.Polygon({{20.0f, 38.0f}, {12.0f, 36.0f}, {16.0f, 46.0f}}, kInk);                  // fins
    canvas.Polygon({{26.0f, 44.0f}, {28.0f, 52.0f}, {18.0f, 48.0f}}, kInk);
    canvas.Line(20.0f, 44.0f, 40.0f, 24.0f, 11.0f, kInk);                                    // body
    canvas.Polygon({{36.0f, 20.0f}, {51.0f, 13.0f}, {44.0f, 28.0f}}, kInk);                  // nose
    canvas.Line(22.0f, 42.0f, 40.0f, 24.0f, 5.0f, kMetal);
    canvas.Circle(36.0f, 28.0f, 3.0f, Color{90, 200, 255, 255});                             // window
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
  out.Texture("AutoPickup.png", AutoCrate());
  out.Texture("ShotgunPickup.png", ShotgunCrate());
  out.Texture("MissilePickup.png", MissileCrate());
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
