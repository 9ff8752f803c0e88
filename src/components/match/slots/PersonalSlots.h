#pragma once

#include <vector>

#include "modules/meta/Handle.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // A player's own slot machine, dropped by the player's coin counter after a
  // round: it spins once and pays out chips, coins or a loadout item by its
  // first reel; in the last round a jackpot machine with gold reels that pays
  // only chips.
  class PersonalSlotController : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;

    void LogicUpdate(float dt);
    void Arrive(float dt);
    void SetupReel(int reel, int *spin, int *stop);
    void PickReelResult(int reel, int *result);
    void PayOut(std::vector<int> *results);

    // The result for a draw r in 0..99: the first whose cumulative weight is at least r.
    static int ResultFor(int kind, bool jackpot, int r);

    int player = 0;
    int kind = 0;
    float arrivalTimer = 0.5f;
    bool arrived = false;
    bool jackpot = false;

    static bool s_impactPlayed;
  };

  // A player's coin counter on the results screen: it drops in, counts the
  // player's coins out of the level logic under a shower of coins, shows the
  // running count and drops a personal slot machine at each of three
  // thresholds; in the last round it counts fast and its machines are
  // jackpot machines. After "PersonalSlotDone" it clears itself away.
  class PersonalSlotSpawner : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;

    void LogicUpdate(float dt);
    void Arrive(float dt);
    void CountCoins();
    void CountCoinsFast();
    void SpawnMachine(int k);
    void SpawnJackpotMachine(int k);
    void Draw();
    void OnPersonalSlotDone();

    // The object's counter counts the player's coins out of the level
    // object; fast in the last round.
    static void Setup(GameObject *total, int player, Handle level, bool fast);
    // The object's counter has counted all its coins (false without one).
    static bool CountingDone(GameObject *total);

    static constexpr int MACHINES = 3;

    bool fast = false;
    float lifetime = 15.0f;
    float arrivalTimer = 0.5f;
    bool arrived = false;
    bool coinRainCreated = false;
    bool coinRainStopped = false;
    bool countingDone = false;
    bool doneReceived = false;
    int player = 0;
    int count = 0;
    int tier = 0;
    Handle machines[MACHINES] = {Handle::null, Handle::null, Handle::null};
    Handle level = Handle::null;
    Handle coinRain = Handle::null;

    static bool s_impactPlayed;

  private:
    // Counting and the end of the counter's life, after the coin rain is made.
    void LogicUpdateCounting(float dt);
    // One counting pass: coins per update, whether only running out of coins
    // stops it, the three thresholds and whether they drop jackpot machines.
    void Count(int perUpdate, bool stopAtCap, const int (&thresholds)[MACHINES], bool jackpots);
    void Drop(int k, bool jackpotMachine);
    void StopCoinRain();
  };
}
