#pragma once

#include "types/object/GameComponent.h"

namespace Framework
{
  // A spinning saw. The player takes the damage of touching it; the grinder
  // only spins, shoves and goes once it has left the arena.
  class Grinder : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);
    void OnCollision(Handle other, void *manifold);

    Handle m_transform = Handle::null;
    Handle m_body = Handle::null;
  };
}
