// The graphics components' own pictures: the aiming crosshair, particle and
// light textures, and the sample sprites of the intro level.

#include "ArtSet.h"

namespace
{
  constexpr Art::Color kWhite{255, 255, 255, 255};
}

ART_SET(CrosshairArt)
{
  Art::Canvas canvas(64, 64);
  canvas.Ring(32.0f, 32.0f, 22.0f, 4.0f, kWhite);
  canvas.Line(32.0f, 2.0f, 32.0f, 20.0f, 4.0f, kWhite);
  canvas.Line(32.0f, 44.0f, 32.0f, 62.0f, 4.0f, kWhite);
  canvas.Line(2.0f, 32.0f, 20.0f, 32.0f, 4.0f, kWhite);
  canvas.Line(44.0f, 32.0f, 62.0f, 32.0f, 4.0f, kWhite);
  canvas.Circle(32.0f, 32.0f, 3.0f, kWhite);
  out.Texture("Crosshair.png", canvas);
}
