/*
 * Keeps a view matrix, a projection matrix and their product in step, and uses the product to turn
 * world points into screen pixels and back. Each setter rebuilds just the matrix it affects and
 * then the product. The conversions need the product in perspective mode alone; an orthographic
 * camera hands x and y through unchanged.
 */
#include "renderer/Camera.h"

#include <cmath>

#include "renderer/RenderContext.h"

namespace DirectVantor
{
  using Framework::Vec2;
  using Framework::Vec3;
  using Framework::Vec4;

  // With the eye 100 units from z = 0, this angle makes one world unit one pixel on that plane:
  // the visible height is 2 * 100 * tan(fov / 2), which for a height of 720 is 2 * 100 * 3.6 =
  // 720.
  Camera::Camera(float width, float height, bool perspective)
    : m_width(width), m_height(height), m_fov(2.0f * std::atan(height / 200.0f)), m_perspective(perspective)
  {
    (void)m_unused;
    BuildView();
    BuildProjection();
  }

  void Camera::BuildView()
  {
    m_view = Matrix4::LookAtLH(Vec3(m_x, m_y, m_z), Vec3(m_x, m_y, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    m_viewProjection = m_view * m_projection;
  }

  void Camera::BuildProjection()
  {
    if (m_perspective)
    {
      // At m_z = -100 the planes lie 90 and 1100 units from the eye, which is world z from -10 to
      // 1000.
      const float distance = std::fabs(m_z);
      m_projection = Matrix4::PerspectiveFovLH(m_fov, m_width / m_height, distance - 10.0f, distance + 1000.0f);
    }
    else
      m_projection = Matrix4::OrthographicOffCenterLH(0.0f, m_width, -m_height, 0.0f, 0.0f, 1000.0f);
    m_viewProjection = m_view * m_projection;
  }

  void Camera::SetPosition(float x, float y)
  {
    m_x = x;
    m_y = y;
    BuildView();
  }

  void Camera::SetFOV(float fov)
  {
    m_fov = fov;
    BuildProjection();
  }

  void Camera::SetScreenSize(float width, float height)
  {
    if (width <= 0.0f || height <= 0.0f)
      return;  // a degenerate projection would fill every matrix with NaN
    m_width = width;
    m_height = height;
    BuildProjection();
  }

  Viewport Camera::CurrentViewport() const
  {
    if (g_RenderContext)
      return g_RenderContext->GetViewport();
    Viewport own;
    own.width = static_cast<int32_t>(m_width);
    own.height = static_cast<int32_t>(m_height);
    return own;
  }

  Vec2 Camera::WorldToScreen(const Vec3 &point) const { return WorldToScreen(point, CurrentViewport()); }

  Vec3 Camera::ScreenToWorld(float x, float y) const { return ScreenToWorld(x, y, CurrentViewport()); }

  Vec2 Camera::WorldToScreen(const Vec3 &point, const Viewport &viewport) const
  {
    if (!m_perspective)
      return Vec2(point.x, point.y);
    const Vec4 clip = m_viewProjection.Transform(Vec4(point.x, point.y, point.z, 1.0f));
    // w is zero for a point level with the eye, which has no projection.
    if (clip.w == 0.0f)
      return Vec2(viewport.offsetX, viewport.offsetY);
    const float width = static_cast<float>(viewport.width);
    const float height = static_cast<float>(viewport.height);
    return Vec2((clip.x / clip.w + 1.0f) * width * 0.5f + viewport.offsetX,
                (1.0f - clip.y / clip.w) * height * 0.5f + viewport.offsetY);
  }

  Vec3 Camera::ScreenToWorld(float x, float y, const Viewport &viewport) const
  {
    if (!m_perspective)
      return Vec3(x, y, 0.0f);
    if (viewport.width <= 0 || viewport.height <= 0)
      return Vec3(0.0f, 0.0f, 0.0f);
    const float px = (x - viewport.offsetX) / static_cast<float>(viewport.width);
    const float py = (y - viewport.offsetY) / static_cast<float>(viewport.height);
    // y is flipped because pixels run down and clip space up. With the planes at 90 and 1100,
    // depth 0.11 is about 100.1 units from the eye, so the point lands near z = 0.1.
    const Vec4 ndc(px * 2.0f - 1.0f, -(py * 2.0f - 1.0f), 0.11f, 1.0f);
    const Vec4 world = m_viewProjection.Inverted().Transform(ndc);
    if (world.w == 0.0f)
      return Vec3(0.0f, 0.0f, 0.0f);
    return Vec3(world.x / world.w, world.y / world.w, world.z / world.w);
  }
}
