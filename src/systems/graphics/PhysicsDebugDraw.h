#pragma once

namespace Framework
{
  class VantorGraphics;
  struct PhysicsDebugDrawing;

  // Draws what the physics debug pass recorded into the world pass that is
  // open, on its current layer: every line a thin lit white sprite, so the
  // outlines show whether or not a light falls on them.
  void DrawPhysicsDebug(VantorGraphics &graphics, const PhysicsDebugDrawing &drawing);
}
