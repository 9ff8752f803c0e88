/*
 * Draws lines, and builds circles, rays and rectangle outlines out of them. DrawLine has two
 * routes, picked by the world flag that SetCamState keeps: a stretched white sprite in the world,
 * or a line queued in the renderer on screen. Shapes made of lines follow the same choice, while
 * quads and triangles go to the renderer's queue in any camera state. Angles are in radians.
 */
#include <cmath>

#include "renderer/RenderContext.h"
#include "systems/graphics/Surface.h"
#include "systems/graphics/VantorGraphics.h"

// Lines and the shapes made of them, and the filled primitives queued over
// everything at present.
namespace Framework
{
  namespace
  {
    constexpr float s_lineWidth = 1.5f;
    constexpr float s_quarterTurn = 1.5707964f;
    constexpr float s_rayLength = 1000.0f;
    constexpr int s_circleSegments = 32;
    // Tied to the segment count: 32 steps of pi / 16 make one full turn, so changing one without
    // the other leaves the circle open or overlapping.
    constexpr float s_circleStep = 0.19634955f;  // pi / 16

    DirectVantor::RenderContext *Renderer() { return GRAPHICS ? GRAPHICS->GetRenderer() : nullptr; }

    // Queued primitives are drawn inside the letterboxed picture, so window
    // pixels lose its margins first.
    Vec3 InPicture(const DirectVantor::RenderContext &renderer, float x, float y)
    {
      const DirectVantor::Viewport &view = renderer.GetViewport();
      return Vec3(x - view.offsetX, y - view.offsetY, 0.0f);
    }
  }

  namespace Surface
  {
    void DrawLine(float x1, float y1, float x2, float y2)
    {
      DirectVantor::RenderContext *renderer = Renderer();
      if (!renderer)
        return;
      // This route needs no length check, since it passes end points and never computes a scale.
      if (!State().m_world)
      {
        const Vec3 from = InPicture(*renderer, x1, y1), to = InPicture(*renderer, x2, y2);
        renderer->DrawLine(from.x, from.y, 0.0f, to.x, to.y, 0.0f);
        return;
      }
      const float dx = x2 - x1, dy = y2 - y1;
      // A line without length has nothing to show, and its zero width would
      // reach the renderer as a division by zero.
      if (dx == 0.0f && dy == 0.0f)
        return;
      VantorGraphics &graphics = *GRAPHICS;
      const DirectVantor::Handle white = graphics.LoadTexture("White.png");
      // The sprite is stretched to the line's length and centred on its midpoint. From (0, 0) to
      // (3, 4) the scale is 5 by 1.5, the position (1.5, 2) and the rotation atan(4 / 3), about
      // 0.93.
      graphics.SetObjectScale(std::sqrt(dx * dx + dy * dy), s_lineWidth);
      // A vertical line is handled apart because the slope would divide by zero. The arctangent
      // covers only half a turn, which is enough: a line drawn from its other end has the same
      // slope and looks the same.
      graphics.SetRotation(dx == 0.0f ? s_quarterTurn : std::atan(dy / dx));
      graphics.SetPosition(x1 + dx * 0.5f, y1 + dy * 0.5f, CurrentDepth());
      graphics.SetUV(0.0f, 0.0f, 1.0f, 1.0f);
      graphics.DrawSprite(white);
      // Lit by itself, so a line shows whether or not a light falls on it.
      graphics.DrawLightSprite(white, false);
    }

    void DrawRay(const Vec3 &origin, const Vec3 &direction)
    {
      // The direction is not normalised, so its length scales the ray: a unit vector gives 1000
      // units, a zero vector a line without length.
      DrawLine(origin.x, origin.y, origin.x + direction.x * s_rayLength, origin.y + direction.y * s_rayLength);
    }

    void DrawCircle(float x, float y, float radius)
    {
      // Starts at angle 0, and each segment begins where the last one ended, so the outline has no
      // gaps.
      float previousX = x + radius, previousY = y;
      for (int i = 1; i <= s_circleSegments; ++i)
      {
        const float t = s_circleStep * static_cast<float>(i);
        const float nextX = x + radius * std::cos(t), nextY = y + radius * std::sin(t);
        DrawLine(previousX, previousY, nextX, nextY);
        previousX = nextX;
        previousY = nextY;
      }
    }

    Vec2 RotatePoint(const Vec2 &point, const Vec2 &centre, float angle)
    {
      const float dx = point.x - centre.x, dy = point.y - centre.y;
      const float c = std::cos(angle), s = std::sin(angle);
      // A positive angle turns +x towards +y: (1, 0) about the origin by a quarter turn becomes
      // (0, 1). That looks clockwise where y grows downward.
      return Vec2(centre.x + dx * c - dy * s, centre.y + dx * s + dy * c);
    }

    void DrawRectOutlineRotated(float x, float y, float w, float h, float angle)
    {
      // Here the rectangle extends from y to y + h, unlike DrawQuadRotated, where it extends from
      // y to y - h.
      const Vec2 centre(x + w * 0.5f, y + h * 0.5f);
      const Vec2 corners[4] = {RotatePoint(Vec2(x, y), centre, angle), RotatePoint(Vec2(x + w, y), centre, angle),
                               RotatePoint(Vec2(x + w, y + h), centre, angle),
                               RotatePoint(Vec2(x, y + h), centre, angle)};
      for (int i = 0; i < 4; ++i)
      {
        // The remainder joins the last corner back to the first, which works because the corners
        // are listed in order around the rectangle.
        const Vec2 &from = corners[i], &to = corners[(i + 1) % 4];
        DrawLine(from.x, from.y, to.x, to.y);
      }
    }

    void DrawQuadRotated(float x, float y, float w, float h, float angle)
    {
      DirectVantor::RenderContext *renderer = Renderer();
      if (!renderer)
        return;
      // The quad spans y - h to y, so it turns about y - h / 2.
      const Vec3 centre = InPicture(*renderer, x + w * 0.5f, y - h * 0.5f);
      const Vec2 c(centre.x, centre.y);
      // Corners lose the margins before they are turned, as the centre did; mixing the two
      // coordinate systems would shift the quad as it rotates.
      auto corner = [&](float px, float py) {
        const Vec3 p = InPicture(*renderer, px, py);
        const Vec2 turned = RotatePoint(Vec2(p.x, p.y), c, angle);
        return Vec3(turned.x, turned.y, 0.0f);
      };
      renderer->DrawQuad(corner(x, y), corner(x, y - h), corner(x + w, y - h), corner(x + w, y));
    }

    void DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3)
    {
      DirectVantor::RenderContext *renderer = Renderer();
      if (!renderer)
        return;
      renderer->DrawTriangle(InPicture(*renderer, x1, y1), InPicture(*renderer, x2, y2), InPicture(*renderer, x3, y3));
    }
  }
}
