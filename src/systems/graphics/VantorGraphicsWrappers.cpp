/*
 * Passes drawing state, draws and queries on to the renderer, with queries answering an empty
 * value when there is none. Position, scale, colour and the like are separate calls from the draw
 * itself. The draws that count add to the totals Update sets back to zero at the start of each
 * frame, and text sizes are turned into font scales here.
 */
#include "systems/graphics/VantorGraphics.h"

#include "renderer/RenderContext.h"

// The thin forwards through which components and the surface functions reach
// the renderer. Each is harmless while there is no renderer.
namespace Framework
{
  void VantorGraphics::SetPosition(float x, float y, float z)
  {
    if (m_renderer)
      m_renderer->SetPosition(x, y, z);
  }

  void VantorGraphics::SetObjectScale(float w, float h)
  {
    if (m_renderer)
      m_renderer->SetObjectScale(w, h);
  }

  void VantorGraphics::SetObjectOrigin(float x, float y)
  {
    if (m_renderer)
      m_renderer->SetObjectOrigin(x, y);
  }

  void VantorGraphics::SetRotation(float angle)
  {
    if (m_renderer)
      m_renderer->SetRotation(angle);
  }

  void VantorGraphics::SetColor(float r, float g, float b, float a)
  {
    if (m_renderer)
      m_renderer->SetColor(r, g, b, a);
  }

  void VantorGraphics::SetUV(float u0, float v0, float u1, float v1)
  {
    if (m_renderer)
      m_renderer->SetUV(u0, v0, u1, v1);
  }

  void VantorGraphics::SetSpriteFlip(bool flipX, bool flipY)
  {
    if (m_renderer)
      m_renderer->SetSpriteFlip(flipX, flipY);
  }

  void VantorGraphics::SetCamState(int state)
  {
    if (m_renderer)
      m_renderer->SetCamState(state);
  }

  // Loads the texture on the first request, so this can read a file. A name that cannot be loaded
  // gives the id of the fallback texture.
  unsigned VantorGraphics::GetTextureID(const std::string &name)
  {
    return static_cast<unsigned>(LoadTexture(name).value);
  }

  Vec2 VantorGraphics::GetTextureSize(DirectVantor::Handle texture) const
  {
    return m_renderer ? m_renderer->GetTextureSize(texture) : Vec2();
  }

  DirectVantor::Camera *VantorGraphics::GetCamera(DirectVantor::Handle camera) const
  {
    // The value is an address a script could have made up: only one of the
    // renderer's own cameras is handed out.
    return m_renderer ? m_renderer->FindCamera(camera) : nullptr;
  }

  void VantorGraphics::SetActiveCamera(DirectVantor::Handle camera)
  {
    if (m_renderer)
      m_renderer->SetActiveCamera(camera);
  }

  void VantorGraphics::ResetActiveCamera()
  {
    if (m_renderer)
      m_renderer->ResetActiveCamera();
  }

  Platform::GpuDevice *VantorGraphics::GetDevice() const { return m_renderer ? m_renderer->GetDevice() : nullptr; }

  // Counted only when there is a renderer to draw it, so m_spritesDrawn stays at zero without one.
  void VantorGraphics::DrawSprite(DirectVantor::Handle texture)
  {
    if (!m_renderer)
      return;
    m_renderer->DrawSprite(texture);
    ++m_spritesDrawn;
  }

  // Light sprites are left out of m_spritesDrawn.
  void VantorGraphics::DrawLightSprite(DirectVantor::Handle texture, bool emissive)
  {
    if (m_renderer)
      m_renderer->DrawLightSprite(texture, emissive);
  }

  // One size for both directions; the stretched overload does the drawing and counts the string
  // once.
  void VantorGraphics::DrawString(const std::string &text, int font, float size)
  {
    DrawString(text, font, size, size);
  }

  void VantorGraphics::DrawString(const std::string &text, int font, float sizeX, float sizeY)
  {
    if (!m_renderer)
      return;
    // Size 50 is the font's own scale: 50 * 0.02 = 1, and 25 draws at half of it. MeasureString
    // must use the same factor, or measured text would not match what is drawn.
    m_renderer->DrawString(text, font, Vec2(sizeX * 0.02f, sizeY * 0.02f));
    ++m_stringsDrawn;
  }

  Vec2 VantorGraphics::MeasureString(const std::string &text, int font, float size)
  {
    return m_renderer ? m_renderer->MeasureString(text, size * 0.02f, size * 0.02f, font) : Vec2();
  }
}
