#pragma once

#include <cstdint>
#include <vector>

#include "types/object/GameComponent.h"

namespace Framework
{
  // What a jackpot machine reports with "BonusResult": the direction and the
  // two figures its reels show, and which side it opened on.
  struct BonusResultArgs
  {
    // +1 when reel 0 shows 1, -1 when it shows 0.
    int direction = 1;
    int statistic = 0;
    int extra = 0;
    // A flag in a 32-bit slot, as the record is laid out.
    std::int32_t side = 0;
  };

  // A jackpot machine that opens beside the level slot machine when a coin
  // modifier comes up: it slides out to its side, spins three coin reels,
  // reports them and slides back behind the level machine, where it goes.
  class BonusSlotController : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;

    void SetupReel(int reel, int *spin, int *stop);
    void PickReelResult(int reel, int *result);
    void OnReelsStopped(std::vector<int> *results);
    void Arrive(float dt);
    void LogicUpdate(float dt);

    // Set for the machine of the first coin reel: out to the left, back from there.
    bool side = false;
    float timer = 0.5f;
    bool finished = false;
  };

  // On the level: turns each jackpot result into two to five coin balls at
  // random places in the arena.
  class BonusSlotManager : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;

    void OnBonusResult(BonusResultArgs &args);
    // The number of coin balls a result is worth.
    static int BallsFor(const BonusResultArgs &args);
  };
}
