#pragma once

#include "engine/math/Vec2.h"
#include "engine/math/Vec4.h"
#include "renderer/Handle.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // A pad-steered saucer over the arena: the left stick moves it, the right
  // trigger fires its beam (an area of damage under it) while fuel lasts,
  // and a crosshair marks where the beam lands.
  class Saucer : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);
    void OnDraw();

    Handle m_transform = Handle::null;
    Handle m_pad = Handle::null;
    Handle m_emitter = Handle::null;
    Handle m_particles = Handle::null;
    Handle m_area = Handle::null;
    DirectVantor::Handle m_crosshair;
    Vec2 m_crosshairSize{0.0f, 0.0f};
    Vec4 m_color{1.0f, 1.0f, 1.0f, 1.0f};
    float m_fuel = 10.0f;
    bool m_firing = false;
  };
}
