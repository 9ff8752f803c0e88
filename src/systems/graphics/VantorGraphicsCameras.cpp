/*
 * Recycles renderer cameras: a released handle waits in m_freeCameras, and the last one released
 * is handed out first.
 */
#include "systems/graphics/VantorGraphics.h"

#include <algorithm>

#include "renderer/RenderContext.h"

namespace Framework
{
  DirectVantor::Handle VantorGraphics::AcquireCamera()
  {
    if (!m_renderer)
      return DirectVantor::Handle::Invalid();
    while (!m_freeCameras.empty())
    {
      const DirectVantor::Handle camera = m_freeCameras.back();
      m_freeCameras.pop_back();
      // A handle the renderer no longer knows is already popped, so it is dropped for good.
      if (m_renderer->FindCamera(camera))
        return camera;
    }
    return m_renderer->CreateCamera();
  }

  void VantorGraphics::ReleaseCamera(DirectVantor::Handle camera)
  {
    if (!m_renderer || !m_renderer->FindCamera(camera))
      return;
    // Listed twice, one camera could go to two components.
    if (std::find(m_freeCameras.begin(), m_freeCameras.end(), camera) == m_freeCameras.end())
      m_freeCameras.push_back(camera);
  }
}
