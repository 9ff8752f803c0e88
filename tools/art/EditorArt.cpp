// The editor's gizmo pictures: the pivot disc at an object's centre and the
// tip of an axis handle.

#include "ArtSet.h"

namespace
{
  constexpr Art::Color kWhite{255, 255, 255, 255};
  constexpr Art::Color kShade{40, 40, 40, 255};
}

ART_SET(GizmoPivotArt)
{
  Art::Canvas canvas(32, 32);
  canvas.Circle(16.0f, 16.0f, 14.0f, kShade);
  canvas.Ring(16.0f, 16.0f, 13.0f, 3.0f, kWhite);
  canvas.Line(16.0f, 6.0f, 16.0f, 26.0f, 2.0f, kWhite);
  canvas.Line(6.0f, 16.0f, 26.0f, 16.0f, 2.0f, kWhite);
  canvas.Circle(16.0f, 16.0f, 3.0f, kWhite);
  out.Texture("gizmo_pivot.png", canvas);
}

ART_SET(GizmoTipArt)
{
  Art::Canvas canvas(32, 32);
  canvas.Polygon({{4.0f, 4.0f}, {28.0f, 16.0f}, {4.0f, 28.0f}}, kWhite);
  canvas.Polygon({{8.0f, 10.0f}, {20.0f, 16.0f}, {8.0f, 22.0f}}, kShade);
  out.Texture("gizmo_tip.png", canvas);
}
