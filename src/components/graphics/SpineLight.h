#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Vec2.h"
#include "engine/math/Vec4.h"
#include "renderer/Atlas.h"
#include "renderer/Handle.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // Draws, as a light, the frame of its own atlas sequence that matches the
  // frame its object's SpineSprite shows, so an animated character carries a
  // light shape that moves with it.
  class SpineLight : public GameComponent
  {
  public:
    SpineLight() = default;
    SpineLight(const SpineLight &) = default;
    SpineLight(SpineLight &&) = default;
    ~SpineLight() override = default;

    void Initialize() override;
    void Remove() override;

    void SetColor(const LightColor &color) { Color = color; }
    // Gameplay switches a light shape on and off (a shield that is up or down).
    void TurnOn() { m_on = true; }
    void TurnOff() { m_on = false; }
    void SetOn(bool on) { m_on = on; }
    void Draw();

    std::string atlasName = "ninja";
    std::string entityName = "ninja";
    LightColor Color{1.0f, 1.0f, 1.0f, 1.0f};
    Vec2 m_lightingScale{1.0f, 1.0f};
    bool m_emissive = false;
    std::int32_t m_layer = 1;
    Handle m_transform = Handle::null;
    Handle m_spineSprite = Handle::null;
    const DirectVantor::SequenceMap *m_entity = nullptr;
    std::string m_resolvedSequence = "none";
    DirectVantor::Handle m_atlas;
    DirectVantor::Handle m_atlasTexture;
    const DirectVantor::Sequence *m_sequence = nullptr;
    // Not reflected: set by gameplay, never read from files.
    bool m_on = true;
    std::string m_reported;
  };
}
