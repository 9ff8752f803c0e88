/*
 * Creates cameras, picks the active game camera and chooses which camera the drawing uses. Unlike
 * texture handles, a camera handle carries the object's address, which FindCamera checks against
 * the owned cameras. SetActiveCamera changes only the game camera; SetCamState copies it into
 * m_drawCamera, so it must be called after a switch for drawing to follow.
 */
#include "engine/debug/TraceLog.h"
#include "renderer/RenderContext.h"

namespace DirectVantor
{
  Handle RenderContext::CreateCamera()
  {
    m_cameras.push_back(std::make_unique<Camera>(1920.0f, 1080.0f, true));
    return Handle(OT_CAMERA, reinterpret_cast<uintptr_t>(m_cameras.back().get()));
  }

  // Compares addresses without dereferencing the handle's value, so a stale or made-up one simply
  // gives null.
  Camera *RenderContext::FindCamera(Handle camera) const
  {
    if (camera.type != OT_CAMERA || camera.value == 0)
      return nullptr;
    for (const auto &owned : m_cameras)
      if (reinterpret_cast<uintptr_t>(owned.get()) == camera.value)
        return owned.get();
    return nullptr;
  }

  void RenderContext::SetActiveCamera(Handle camera)
  {
    // The value is an address that may come from a script: it is used only
    // when it is one of our cameras.
    Camera *found = FindCamera(camera);
    // A zero value or another handle type selects the fallback without a report.
    if (!found && camera.type == OT_CAMERA && camera.value != 0)
      ReportOnce((8ull << 56) ^ camera.value, "Renderer: camera handle %llu names no camera; using the fallback",
                 static_cast<unsigned long long>(camera.value));
    m_activeGameCamera = found ? found : m_fallbackGameCamera;
  }

  Handle RenderContext::GetActiveCamera() const
  {
    return Handle(OT_CAMERA, reinterpret_cast<uintptr_t>(m_activeGameCamera));
  }

  void RenderContext::ResetActiveCamera() { m_activeGameCamera = m_fallbackGameCamera; }

  void RenderContext::SetCamState(int state)
  {
    switch (state)
    {
    case 0:
      m_world = true;
      m_drawCamera = m_activeGameCamera;
      break;
    case 2:
      m_world = false;
      m_drawCamera = m_windowScreenCamera;
      break;
    default:
      m_world = false;
      m_drawCamera = m_fixedScreenCamera;
      break;
    }
  }
}
