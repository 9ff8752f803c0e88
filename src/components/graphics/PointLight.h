#pragma once

#include <cstdint>

#include "engine/math/LightVec3.h"
#include "engine/math/Vec4.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // Hands a point light at its object's position to the renderer each time
  // its layer is drawn, while it is on.
  class PointLight : public GameComponent
  {
  public:
    PointLight() = default;
    PointLight(const PointLight &) = default;
    PointLight(PointLight &&) = default;
    ~PointLight() override = default;

    void Initialize() override;
    void Remove() override;

    void SetBrightness(const LightColor &color) { m_brightness = color; }
    void TurnOn() { m_on = true; }
    void TurnOff() { m_on = false; }
    void Draw();

    std::uint32_t m_layer = 1;
    bool m_hooked = false;
    LightColor m_brightness{1.0f, 1.0f, 1.0f, 1.0f};
    LightVec3 m_attenuation{0.01f, 0.01f, 0.01f};
    bool m_on = true;
    Handle m_transform = Handle::null;
  };
}
