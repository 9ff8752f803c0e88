/*
 * Replays the recorded physics shapes through Surface: lines, then circles, then rays, so later
 * kinds are submitted after earlier ones. Each shape carries its own colour, which is set just
 * before it is drawn.
 */
#include "systems/graphics/PhysicsDebugDraw.h"

#include "systems/graphics/Surface.h"
#include "systems/physics/PhysicsDebugData.h"

namespace Framework
{
  namespace
  {
    void Colour(const Vec4 &colour) { Surface::SetColorEx(colour.x, colour.y, colour.z, colour.w); }
  }

  void DrawPhysicsDebug(const PhysicsDebugDrawing &drawing)
  {
    // An empty recording returns before the reset at the end, so the caller's colour and rotation
    // stay untouched.
    if (drawing.m_lines.empty() && drawing.m_circles.empty() && drawing.m_rays.empty())
      return;
    for (const PhysicsDebugLine &line : drawing.m_lines)
    {
      Colour(line.m_colour);
      Surface::DrawLine(line.m_from.x, line.m_from.y, line.m_to.x, line.m_to.y);
    }
    for (const PhysicsDebugCircle &circle : drawing.m_circles)
    {
      Colour(circle.m_colour);
      Surface::DrawCircle(circle.m_centre.x, circle.m_centre.y, circle.m_radius);
    }
    for (const PhysicsDebugRay &ray : drawing.m_rays)
    {
      Colour(ray.m_colour);
      Surface::DrawRay(ray.m_origin, ray.m_direction);
    }
    // World lines leave their rotation set; the interface pass that follows
    // starts from a plain state.
    Surface::SetRotation(0.0f);
    Surface::SetColorEx(1.0f, 1.0f, 1.0f, 1.0f);
  }
}
