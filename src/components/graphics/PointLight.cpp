/*
 * Adds a point light to the renderer from its layer's draw hook, reading the owner's position at
 * that moment so that the light follows the object.
 */
#include "components/graphics/PointLight.h"

#include "components/graphics/DrawLayer.h"
#include "components/transform/Transform.h"
#include "modules/functionbinding/Function.h"
#include "renderer/RenderContext.h"
#include "systems/graphics/VantorGraphics.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  void PointLight::Initialize()
  {
    m_transform = OwnerTransform(GetOwner());
    ConnectDrawLayer(m_space, m_self, m_layer, BindFunction<&PointLight::Draw>());
    m_hooked = true;
  }

  void PointLight::Remove()
  {
    if (m_space)
      m_space->GetHooks().Disconnect(LayerEvent(m_layer), m_self);
    m_hooked = false;
  }

  void PointLight::Draw()
  {
    // Switching the light off needs no call to the renderer: this method just stops adding it.
    if (!m_on || !GRAPHICS || !GRAPHICS->GetRenderer())
      return;
    Transform *t = ResolveTransform(m_space, m_transform);
    if (!t)
      return;
    const Vec3 p = t->GetTranslation();
    GRAPHICS->GetRenderer()->AddPointLight(p.x, p.y, p.z, m_brightness.r, m_brightness.g, m_brightness.b,
                                           m_brightness.a, m_attenuation.x, m_attenuation.y, m_attenuation.z);
  }
}
