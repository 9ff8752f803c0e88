#pragma once

#include "modules/meta/Handle.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // A drifting ball of coins: bullets knock coins out of it (one per 12
  // damage taken), and below 0 hit points it bursts into ten more. It sinks
  // to the play plane and goes when it leaves the arena.
  class CoinBall : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;

    void OnCollision(Handle other, void *contact);
    void LogicUpdate(float dt);
    void Burst();

    static constexpr int DAMAGE_PER_COIN = 12;
    static constexpr int BURST_COINS = 10;

    Handle transform = Handle::null;
    Handle collider = Handle::null;
    int hitPoints = 60;
    int countedHitPoints = 60;
    bool alive = true;

  private:
    bool burst = false;
  };
}
