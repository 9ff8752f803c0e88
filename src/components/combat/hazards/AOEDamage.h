#pragma once

#include "types/object/GameComponent.h"

namespace Framework
{
  // A circle hurting every player inside it, its owner included, for as long
  // as they touch it; it may shrink away after a delay.
  class AOEDamage : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);
    void OnSetPlayerOwner(int player);
    void OnCollision(Handle other, void *manifold);

    float m_radius = 30.0f;
    float m_damagePerSecond = 10.0f;
    bool m_shrinks = true;
    float m_shrinkTime = 0.2f;
    float m_shrinkDelay = 0.0f;
    int m_ownerPlayer = -1;
    bool m_firstFrame = true;
    float m_shrinkRate = 0.0f;
  };
}
