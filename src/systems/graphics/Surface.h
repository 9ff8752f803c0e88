#pragma once

#include <set>

#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

namespace Framework
{
  // The immediate-mode drawing state the surface functions keep between
  // calls. The draw colour, rotation and origin live in the renderer; the
  // colour here is only a copy for whoever asks.
  struct SurfaceState
  {
    unsigned m_texture = 0;
    bool m_forceZ = false;
    float m_forcedZ = 0.0f;
    // Texture-relative source rectangle of the next rectangle draw only.
    float m_u0 = 0.0f, m_v0 = 0.0f, m_u1 = 1.0f, m_v1 = 1.0f;
    // Set while the active game camera draws (camera state 0).
    bool m_world = false;
    bool m_fullScreen = true;
    float m_r = 0.0f, m_g = 0.0f, m_b = 0.0f, m_a = 0.0f;
    // Texture ids already reported as unknown: a script draws every frame.
    std::set<unsigned> m_reportedTextures;
  };

  // Rectangles, lines, strings, circles and rays for scripts and engine code,
  // drawn through the graphics system in whatever camera state and layer the
  // frame is in. Every function does nothing while there is no renderer.
  //
  // Screen camera states take pixels of the picture with y growing downward
  // ((x, y) the top-left corner of a rectangle); the world state takes world
  // units ((x, y) the centre, and a rectangle's size multiplies the texture's).
  namespace Surface
  {
    SurfaceState &State();
    // The depth of rectangle, line and position calls: the forced one while on, else 0.
    float CurrentDepth();

    // Published to scripts in the table "surface".
    void SetColorEx(float r, float g, float b, float a);
    void SetRotation(float angle);
    void SetTexture(unsigned texture);
    void SetCamState(int state);
    int GetTextureID(const char *name);
    // Always (32, 32): neither text is read.
    Vec2 GetTextSize(const char *text, const char *font);
    void DrawRect(float x, float y, float w, float h);
    void DrawTexturedRect(float x, float y, float w, float h);
    // The rotation is put back to 0 afterwards.
    void DrawTexturedRectRotated(float x, float y, float w, float h, float rotation);
    // Screen states queue a line drawn over everything at present, at window
    // pixels (the letterbox margins are taken off here, so points from
    // WorldToScreen land where they belong); the world state draws a lit
    // 1.5-unit-wide sprite and leaves the rotation set.
    void DrawLine(float x1, float y1, float x2, float y2);
    void DrawString(const char *text, float size, int font);
    void SetPos(float x, float y);
    void SetPosEx(float x, float y, float z);
    void ForceZ(bool on, float z);
    Vec2 MeasureString(const char *text, float size, int font);
    int GetFontID(const char *name);
    void SetFullScreen(bool on);
    bool GetFullScreen();

    // Published as globals: the letterboxed picture's size in pixels.
    int GetScrW();
    int GetScrH();

    // For the engine's own code.
    void DrawRay(const Vec3 &origin, const Vec3 &direction);
    void DrawCircle(float x, float y, float radius);
    void DrawRectOutlineRotated(float x, float y, float w, float h, float angle);
    // A filled quad queued over everything at depth 0; y is its lower edge
    // and it extends upward by h, turned about its own centre.
    void DrawQuadRotated(float x, float y, float w, float h, float angle);
    void DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
    void DrawString(const char *text, float sizeX, float sizeY, int font);
    Vec2 RotatePoint(const Vec2 &point, const Vec2 &centre, float angle);
    void SetTexRect(float u0, float v0, float u1, float v1);
    // Through the active game camera, in window pixels.
    Vec2 WorldToScreen(float x, float y, float z);
    Vec3 ScreenToWorld(float x, float y);
  }
}
