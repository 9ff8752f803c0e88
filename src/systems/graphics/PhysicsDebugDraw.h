#pragma once

namespace Framework
{
  struct PhysicsDebugDrawing;

  // Draws what the physics debug pass recorded into the world pass that is
  // open, on its current layer, through the surface's lines, circles and rays.
  void DrawPhysicsDebug(const PhysicsDebugDrawing &drawing);
}
