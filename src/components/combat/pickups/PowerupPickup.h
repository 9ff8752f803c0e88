#pragma once

#include "components/combat/pickups/PickupLife.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // A power-up dropped into the arena for the first player who touches it;
  // a coin pickup drifts off in a random direction as it falls.
  class PowerupPickup : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void OnLogicUpdate(float dt);
    void OnDestroyPickups();
    void OnCollision(Handle other, void *manifold);

    // The power-up kind for "Power Number": 0..3 as given, anything else a coin.
    static int KindFor(int powerNum);

    int m_kind = 5;
    Handle m_transform = Handle::null;
    Handle m_sprite = Handle::null;
    int powerNum = 0;
    PickupLife m_life;

  private:
    bool IsCoin() const { return m_kind == 2; }
  };
}
