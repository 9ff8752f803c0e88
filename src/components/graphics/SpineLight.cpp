/*
 * Draws a light sprite in step with the SpineSprite on the same object. Initialize stores handles
 * to that sprite and to the Transform, looks up the light's own atlas entity and connects Draw to
 * the hook for its layer. The light keeps no animation clock: Draw takes the sequence name, frame,
 * flips and reference size from the sprite and finds the matching frame in the light's atlas.
 */
#include "components/graphics/SpineLight.h"

#include <cmath>

#include "components/graphics/DrawLayer.h"
#include "components/graphics/SpineSprite.h"
#include "components/transform/Transform.h"
#include "modules/functionbinding/Function.h"
#include "systems/graphics/VantorGraphics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    // The light's own layer numbering: 0 before, 1 with, anything else after
    // the sprites (a layer of 2 and a layer of -1 both draw on "PostDraw").
    const Event<> &SpineLightEvent(std::int32_t layer)
    {
      if (layer == 0)
        return Events::PreDraw;
      if (layer == 1)
        return Events::Draw;
      return Events::PostDraw;
    }
  }

  void SpineLight::Initialize()
  {
    m_resolvedSequence = "none";
    GameObject *owner = GetOwner();
    m_transform = OwnerTransform(owner);
    m_spineSprite = owner ? owner->GetComponentHandle(EComponent::SpineSprite) : Handle::null;
    m_entity = FindAtlasEntity(atlasName, entityName, m_atlas, m_atlasTexture, m_reported);
    if (m_space)
      m_space->GetHooks().Connect(SpineLightEvent(m_layer), m_self, BindFunction<&SpineLight::Draw>());
  }

  void SpineLight::Remove()
  {
    if (m_space)
    {
      HookManager &hooks = m_space->GetHooks();
      // Taken off all three draw hooks, since m_layer may have changed after Initialize connected
      // it.
      hooks.Disconnect(Events::Draw, m_self);
      hooks.Disconnect(Events::FrameUpdate, m_self);
      hooks.Disconnect(Events::LogicUpdate, m_self);
      hooks.Disconnect(Events::PreDraw, m_self);
      hooks.Disconnect(Events::PostDraw, m_self);
    }
    m_entity = nullptr;
    m_sequence = nullptr;
  }

  void SpineLight::Draw()
  {
    if (!m_on)
      return;
    if (!m_entity)
    {
      // Looked up again at each draw until it is found; the light then shows from the following
      // draw on.
      m_entity = FindAtlasEntity(atlasName, entityName, m_atlas, m_atlasTexture, m_reported);
      return;
    }
    if (!m_space || !GRAPHICS)
      return;
    SpineSprite *sprite = m_space->GetHandles().GetAs<SpineSprite>(m_spineSprite);
    Transform *t = ResolveTransform(m_space, m_transform);
    if (!sprite || !t)
      return;
    // The map is searched only when the sprite's sequence name changes. A name the light's entity
    // lacks leaves m_sequence null, and the full texture (0 to 1) is drawn without an offset.
    if (sprite->sequenceName != m_resolvedSequence)
    {
      auto found = m_entity->find(sprite->sequenceName);
      m_sequence = found != m_entity->end() ? &found->second : nullptr;
      m_resolvedSequence = sprite->sequenceName;
    }
    const float rotation = t->GetRotation();
    const float c = std::cos(rotation), s = std::sin(rotation);
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    Vec2 offset(0.0f, 0.0f);
    if (m_sequence)
    {
      // A light sequence shorter than the sprite's has no frame to show.
      const DirectVantor::FrameRect *frame = SequenceFrame(m_sequence, sprite->DrawnFrame());
      if (!frame)
        return;
      u0 = frame->u0;
      v0 = frame->v0;
      u1 = frame->u1;
      v1 = frame->v1;
      // Half the size difference to the sprite's reference frame: 100 against 60 gives 20, or -20
      // when flipped. The pair is then turned with the owner.
      float ox = (sprite->m_referenceFrameSize.x - m_sequence->frameWidth) * 0.5f;
      const float oy = (sprite->m_referenceFrameSize.y - m_sequence->frameHeight) * 0.5f;
      if (sprite->m_flipX)
        ox = -ox;
      offset = Vec2(ox * c - oy * s, ox * s + oy * c);
    }
    // The same 10 units along the owner's up axis that the sprite uses, so the two stay aligned:
    // (0, 10) unturned, (-10, 0) at a quarter turn.
    const Vec2 up(-s * 10.0f, c * 10.0f);
    const Vec3 position = t->GetTranslation();
    const Vec3 scale = t->GetScale();
    GRAPHICS->SetPosition(position.x - offset.x + up.x, position.y - offset.y + up.y, position.z);
    GRAPHICS->SetRotation(rotation);
    GRAPHICS->SetObjectScale(scale.x * m_lightingScale.x, scale.y * m_lightingScale.y);
    GRAPHICS->SetColor(Color.r, Color.g, Color.b, Color.a);
    GRAPHICS->SetUV(u0, v0, u1, v1);
    GRAPHICS->SetCamState(0);
    GRAPHICS->SetSpriteFlip(sprite->m_flipX, sprite->m_flipY);
    GRAPHICS->DrawLightSprite(m_atlasTexture, m_emissive);
  }
}
