/*
 * Draws a sprite into the light batch, using Sprite's PrepareDraw with m_brightness as the colour.
 * Connecting and disconnecting are written again here because m_layer, m_hooked and Draw are
 * SpriteLight's own and hide the base members.
 */
#include "components/graphics/SpriteLight.h"

#include "components/graphics/DrawLayer.h"
#include "modules/functionbinding/Function.h"
#include "systems/graphics/VantorGraphics.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  void SpriteLight::Initialize()
  {
    m_transform = OwnerTransform(GetOwner());
    if (m_spriteName.empty())
      m_spriteName = "Default.png";
    SetTexture(m_spriteName);
    ConnectDrawLayer(m_space, m_self, m_layer, BindFunction<&SpriteLight::Draw>());
    m_hooked = true;
  }

  void SpriteLight::Remove()
  {
    if (m_space)
      m_space->GetHooks().Disconnect(LayerEvent(m_layer), m_self);
    m_hooked = false;
  }

  void SpriteLight::Draw()
  {
    // Switching off skips only the drawing; the hook stays connected, so m_isOn takes effect at
    // the next draw.
    if (!m_isOn)
      return;
    if (!PrepareDraw(Vec4(m_brightness.r, m_brightness.g, m_brightness.b, m_brightness.a)))
      return;
    GRAPHICS->DrawLightSprite(m_texture, m_emissive);
    GRAPHICS->SetObjectOrigin(0.0f, 0.0f);
  }
}
