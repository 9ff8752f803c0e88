#pragma once

#include "components/graphics/Sprite.h"

namespace Framework
{
  // A texture drawn into its layer's light (or emissive) batch: it brightens
  // what lies under it, or glows over the lit layer.
  class SpriteLight : public Sprite
  {
  public:
    SpriteLight() = default;
    SpriteLight(const SpriteLight &) = default;
    SpriteLight(SpriteLight &&) = default;
    ~SpriteLight() override = default;

    void Initialize() override;
    void Remove() override;
    void Draw();

    LightColor m_brightness{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_isOn = true;
    bool m_emissive = false;
    std::uint32_t m_layer = 1;
    bool m_hooked = false;
  };
}
