#pragma once

#include "components/match/round/MatchTypes.h"
#include "types/object/GameComponent.h"

#include <vector>

namespace Framework
{
  // Drives the level slot machine that drops in before every round: reel 0
  // chooses the next mode, reels 1 and 2 the two modifiers, each by odds that
  // depend on the round and on the mode played last. It brings the machine
  // in, opens the jackpot machines for a coin modifier, flies it out and
  // announces the choice with "SetMods" and then "SlotFinished". Type 1 is a
  // decorative coin machine that slides in and out sideways and tells nobody.
  class SlotController : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;

    void SetupReel(int reel, int *spin, int *stop);
    void SetOdds(int reel);
    void PickReelResult(int reel, int *result);
    void OnReelsStopped(std::vector<int> *results);
    void CheckJackpots(const std::vector<int> &results);
    void Arrive(float dt);
    void LogicUpdate(float dt);

    float leaveDelay = 2.5f;
    float arrivalTimer = 0.5f;
    bool arrived = false;
    bool side = false;
    bool jackpotA = false;
    bool jackpotB = false;
    int type = 0;
    int StypeInt = 0;
    int odds[3] = {0, 0, 0};
    bool finished = false;
    int round = 1;
    GameMode mode = GameMode::FreeForAll;
    GameMode previousMode = GameMode::None;
    GameMod firstModifier = GameMod::LightsOff;
    GameMod secondModifier = GameMod::Shotguns;

    // The landing thud plays once in the program's run.
    static bool s_impactPlayed;

  private:
    bool announced = false;
  };
}
