/*
 * Draws one texture at the owner's Transform whenever its layer event fires. Initialize finds the
 * Transform, loads the texture and connects Draw; Remove disconnects it. A draw first pushes
 * placement, colour and source rectangle into the shared GRAPHICS state through PrepareDraw, and
 * only then issues the sprite.
 */
#include "components/graphics/Sprite.h"

#include "components/graphics/DrawLayer.h"
#include "components/transform/Transform.h"
#include "modules/functionbinding/Function.h"
#include "systems/graphics/VantorGraphics.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  void Sprite::Initialize()
  {
    m_transform = OwnerTransform(GetOwner());
    if (m_spriteName.empty())
      m_spriteName = "Default.png";
    SetTexture(m_spriteName);
    ConnectDrawLayer(m_space, m_self, m_layer, BindFunction<&Sprite::Draw>());
    m_hooked = true;
  }

  void Sprite::Remove()
  {
    // The event is built from the present m_layer, so that must still be the layer Initialize
    // connected on.
    if (m_space)
      m_space->GetHooks().Disconnect(LayerEvent(m_layer), m_self);
    m_hooked = false;
  }

  void Sprite::SetTexture(const std::string &name)
  {
    m_spriteName = name;
    // Without graphics the name is still kept, while the texture handle and size stay as they
    // were.
    if (!GRAPHICS)
      return;
    m_texture = GRAPHICS->LoadTexture(name);
    m_textureSize = GRAPHICS->GetTextureSize(m_texture);
  }

  void Sprite::SetSpriteName(const std::string &name) { SetTexture(name); }

  bool Sprite::PrepareDraw(const Vec4 &color)
  {
    Transform *t = ResolveTransform(m_space, m_transform);
    // Fails before any renderer state is touched, so the caller can simply skip its draw.
    if (!t || !GRAPHICS)
      return false;
    const Vec3 position = t->GetTranslation();
    const Vec3 scale = t->GetScale();
    GRAPHICS->SetPosition(position.x, position.y, position.z);
    GRAPHICS->SetRotation(t->GetRotation());
    GRAPHICS->SetColor(color.x, color.y, color.z, color.w);
    if (m_uvScale)
    {
      // The source rectangle grows with the owner's scale, so the texture
      // repeats across the object instead of stretching (the sampler wraps).
      GRAPHICS->SetObjectScale(Size.x, Size.y);
      GRAPHICS->SetObjectOrigin(m_origin.x * scale.x, m_origin.y * scale.y);
      // With m_u1 at 1 and scale.x at 3 the rectangle ends at 3, which gives three repeats.
      GRAPHICS->SetUV(m_u0, m_v0, m_u1 * scale.x, m_v1 * scale.y);
    }
    else
    {
      GRAPHICS->SetObjectScale(scale.x * Size.x, scale.y * Size.y);
      GRAPHICS->SetObjectOrigin(m_origin.x, m_origin.y);
      GRAPHICS->SetUV(m_u0, m_v0, m_u1, m_v1);
    }
    GRAPHICS->SetSpriteFlip(m_flipX, m_flipY);
    GRAPHICS->SetCamState(0);
    return true;
  }

  void Sprite::Draw()
  {
    if (!PrepareDraw(Color))
      return;
    GRAPHICS->DrawSprite(m_texture);
    // The origin is renderer state; left set, it could shift a later draw that sets none.
    GRAPHICS->SetObjectOrigin(0.0f, 0.0f);
  }
}
