#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Vec2.h"
#include "engine/math/Vec4.h"
#include "renderer/Handle.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // One texture on its object, drawn on one of the three layers every frame
  // from the owner's Transform; optionally tiled with the owner's scale.
  class Sprite : public GameComponent
  {
  public:
    Sprite() = default;
    Sprite(const Sprite &) = default;
    Sprite(Sprite &&) = default;
    ~Sprite() override = default;

    void Initialize() override;
    void Remove() override;

    void SetTexture(const std::string &name);
    // The editor's and the files' setter of the texture name.
    void SetSpriteName(const std::string &name);
    void Draw();

    Vec2 Size{1.0f, 1.0f};
    Vec2 m_textureSize{0.0f, 0.0f};
    Vec2 m_origin{0.0f, 0.0f};
    float m_u0 = 0.0f, m_v0 = 0.0f, m_u1 = 1.0f, m_v1 = 1.0f;
    Vec4 Color{1.0f, 1.0f, 1.0f, 1.0f};
    Handle m_transform = Handle::null;
    bool m_flipX = false;
    bool m_flipY = false;
    bool m_uvScale = false;
    std::uint32_t m_layer = 1;
    bool m_hooked = false;
    std::string m_spriteName;
    DirectVantor::Handle m_texture;

  protected:
    // The draw steps shared with the light sprite: position, rotation,
    // scale or tiling, origin, source rectangle, flip and world state.
    bool PrepareDraw(const Vec4 &color);
  };
}
