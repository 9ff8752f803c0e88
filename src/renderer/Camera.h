#pragma once

#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "renderer/Matrix4.h"
#include "renderer/Viewport.h"

namespace DirectVantor
{
  // A view and projection: perspective for the game's world (looking down +z at
  // the plane z = 0 from z = -100) or orthographic for screen pixels.
  class Camera
  {
  public:
    Camera(float width, float height, bool perspective);

    void SetPosition(float x, float y);
    void SetFOV(float fov);
    void SetScreenSize(float width, float height);
    Framework::Vec2 GetScreenSize() const { return Framework::Vec2(m_width, m_height); }
    Framework::Vec3 GetPosition() const { return Framework::Vec3(m_x, m_y, m_z); }
    float GetFOV() const { return m_fov; }
    bool IsPerspective() const { return m_perspective; }

    Matrix4 GetView() const { return m_view; }
    Matrix4 GetProjection() const { return m_projection; }
    Matrix4 GetViewProjection() const { return m_viewProjection; }

    // Through the renderer's viewport (picture size and letterbox margins);
    // without a renderer the camera's own size and no margins.
    Framework::Vec2 WorldToScreen(const Framework::Vec3 &point) const;
    Framework::Vec3 ScreenToWorld(float x, float y) const;
    Framework::Vec2 WorldToScreen(const Framework::Vec3 &point, const Viewport &viewport) const;
    // Window pixels to the world point near z = 0; the letterbox margins are
    // taken off first, so a point of the picture maps back where it was drawn.
    Framework::Vec3 ScreenToWorld(float x, float y, const Viewport &viewport) const;

  private:
    void BuildView();
    void BuildProjection();
    Viewport CurrentViewport() const;

    Matrix4 m_view;
    Matrix4 m_projection;
    Matrix4 m_viewProjection;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = -100.0f;
    float m_width;
    float m_height;
    float m_unused = 0.0f;
    float m_fov;
    bool m_perspective;
  };
}
