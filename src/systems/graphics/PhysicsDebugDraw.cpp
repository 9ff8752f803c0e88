#include "systems/graphics/PhysicsDebugDraw.h"

#include <cmath>

#include "renderer/RenderContext.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/physics/PhysicsDebugData.h"

namespace Framework
{
  namespace
  {
    constexpr float s_lineWidth = 1.5f;
    constexpr float s_rayLength = 1000.0f;
    constexpr int s_circleSegments = 32;
    constexpr float s_circleStep = 0.19634955f;  // pi / 16

    struct LinePainter
    {
      VantorGraphics &graphics;
      DirectVantor::Handle white;

      void Colour(const Vec4 &colour) { graphics.SetColor(colour.x, colour.y, colour.z, colour.w); }

      // A white texel stretched from one point to the other, at depth 0.
      void Line(float x1, float y1, float x2, float y2)
      {
        const float dx = x2 - x1, dy = y2 - y1;
        graphics.SetObjectScale(std::sqrt(dx * dx + dy * dy), s_lineWidth);
        graphics.SetRotation(dx == 0.0f ? 1.5707964f : std::atan(dy / dx));
        graphics.SetPosition(x1 + dx * 0.5f, y1 + dy * 0.5f, 0.0f);
        graphics.SetUV(0.0f, 0.0f, 1.0f, 1.0f);
        graphics.DrawSprite(white);
        graphics.GetRenderer()->DrawLightSprite(white, false);
      }
    };
  }

  void DrawPhysicsDebug(VantorGraphics &graphics, const PhysicsDebugDrawing &drawing)
  {
    DirectVantor::RenderContext *renderer = graphics.GetRenderer();
    if (!renderer)
      return;
    if (drawing.m_lines.empty() && drawing.m_circles.empty() && drawing.m_rays.empty())
      return;
    LinePainter paint{graphics, graphics.LoadTexture("White.png")};
    graphics.SetSpriteFlip(false, false);
    for (const PhysicsDebugLine &line : drawing.m_lines)
    {
      paint.Colour(line.m_colour);
      paint.Line(line.m_from.x, line.m_from.y, line.m_to.x, line.m_to.y);
    }
    for (const PhysicsDebugCircle &circle : drawing.m_circles)
    {
      paint.Colour(circle.m_colour);
      const float x = circle.m_centre.x, y = circle.m_centre.y, r = circle.m_radius;
      for (int i = 0; i < s_circleSegments; ++i)
      {
        const float a = s_circleStep * static_cast<float>(i), b = s_circleStep * static_cast<float>(i + 1);
        paint.Line(x + r * std::cos(a), y + r * std::sin(a), x + r * std::cos(b), y + r * std::sin(b));
      }
    }
    for (const PhysicsDebugRay &ray : drawing.m_rays)
    {
      paint.Colour(ray.m_colour);
      const Vec3 end = ray.m_origin + ray.m_direction * s_rayLength;
      paint.Line(ray.m_origin.x, ray.m_origin.y, end.x, end.y);
    }
    // The interface pass that follows starts from a plain state.
    graphics.SetRotation(0.0f);
    graphics.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
  }
}
