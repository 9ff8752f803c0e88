#pragma once

#include "components/combat/events/LevelEvent.h"
#include "components/match/round/MatchTypes.h"
#include "engine/math/Vec3.h"
#include "types/object/GameComponent.h"

#include <memory>

namespace Framework
{
  // The rule keeper of the arena: runs the round's game mode (free-for-all,
  // death tag, sudden death, coin rain, the slot phase), spawns and respawns
  // the players, drops pickups and coins, keeps every player's coins and
  // loadout, starts the level events, shakes the camera and starts the music.
  class Level1_Logic : public GameComponent
  {
  public:
    Level1_Logic() = default;
    Level1_Logic(Level1_Logic &&) = default;
    Level1_Logic(const Level1_Logic &) = delete;
    Level1_Logic &operator=(const Level1_Logic &) = delete;

    void Initialize() override;
    void Remove() override;

    void LogicUpdate(float dt);
    void OnDraw();
    void OnPlayerDied(int player, int killer);
    void CheatWin();
    void OnSlotFinished(GameMode mode);
    void SetMods(GameMod a, GameMod b);
    void SpawnItem(const char *archetype, Vec3 position);
    void SpawnItemSet(Vec3 position);
    void GivePlayerCoins(int player, int amount);
    void SpawnCoins(Vec3 position);
    void OnRoundOver();
    void SpawnCoinsEx(Vec3 position, int count);
    void OnGameStart();
    void GivePlayerItem(int player, LoadoutItem item);

    void ShakeCamera(float dt);
    void UpdateMode(float dt);
    void UpdateFreeForAll(float dt);
    void UpdateDeathTag(float dt);
    void UpdateSuddenDeath(float dt);
    void UpdateCoinRain(float dt);
    void UpdateSlotPhase(float dt);
    bool UpdateCountdown(float dt);
    bool UpdateSurvivors(float dt);
    void ShowModeText();
    void UpdatePlayers(float dt);
    void ApplyModifiers(GameObject *player);
    void UpdateLevelEvents();
    void MakeJuggernaut();
    void KillAllPlayers();

    // The match queries for scripts; a number outside 0..3 answers 0.
    void EndMatch();
    int GetPlayerLives(int player);
    int GetPlayerCoins(int player);
    int GetPlayerHealth(int player);
    int GetWinner();

    // The tweak bar's setter: the arrays hold four players.
    int SetNumOfPlayers(const int &count);

    float eventTimer = 6.0f;
    float itemTimer = 3.0f;
    float roundTimer = 0.0f;
    float coinTimer = 0.5f;
    bool musicStarted = true;
    bool firstSpawn = true;
    Handle soundPlayer = Handle::null;
    Handle transform = Handle::null;
    Handle soundEmitter = Handle::null;
    Vec3 spawnPoints[6] = {Vec3(-610.0f, -440.0f), Vec3(610.0f, -440.0f), Vec3(610.0f, 435.0f),
                           Vec3(-610.0f, 435.0f),  Vec3(0.0f, 352.0f),    Vec3(0.0f, -352.0f)};
    Handle players[MATCH_PLAYERS] = {Handle::null, Handle::null, Handle::null, Handle::null};
    float respawnTimers[MATCH_PLAYERS] = {2.0f, 2.0f, 2.0f, 2.0f};
    int coins[MATCH_PLAYERS] = {};
    int totalCoins[MATCH_PLAYERS] = {};
    bool juggernaut[MATCH_PLAYERS] = {};
    bool countdownShown[3] = {};
    float juggernautTime = 0.0f;
    int numOfPlayers = 1;
    bool shaking = false;
    bool shakeOffset = true;
    bool roundStarted = false;
    bool slotRequested = false;
    bool slotAllowed = false;
    float countdown = 3.5f;
    // The running level event, owned: deleted when replaced, at the round's
    // end, when the slot phase begins and with the component itself.
    std::unique_ptr<LevelEvent> currentEvent;
    int mode = static_cast<int>(GameMode::SlotPhase);
    int nextMode = 0;
    // Read before the first "SetMods" (a round started by a script, say):
    // zero is the lights-off modifier, which only matters when it arrives.
    int modA = 0;
    int modB = 0;
    int loadout[MATCH_PLAYERS] = {};
    int nextEventKind = 0;
    // A level whose slot machine archetype makes no machine is told once.
    bool machineMissingLogged = false;

    // One level logic runs at a time; these are shared by every instance.
    static int juggernautKills[MATCH_PLAYERS];
    static bool warningShown;
    static float shakeTime;
    static float shakeMagnitude;

  private:
    // The mode's clock: false while the countdown runs (this steps it) and
    // once the mode's time is out.
    bool ModeTimeLeft(float dt);
    // Seconds from a death to the respawn.
    static constexpr float RESPAWN_TIME = 2.0f;

    class RoundController *Round();
    class ChipController *Chips();
    GameObject *Player(int player);
    // The number of players to spawn, never more than the arrays hold.
    int PlayerCount() const;
    void RandomPickup();
  };
}
