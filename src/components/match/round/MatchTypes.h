#pragma once

#include <cstdint>

namespace Framework
{
  // The game mode a round is played in. It travels with "SlotFinished" as a
  // value of its own type, so a handler bound to a plain int is refused.
  enum class GameMode : std::int32_t
  {
    None = 0,
    NoneToo = 1,
    FreeForAll = 2,
    DeathTag = 3,
    SuddenDeath = 4,
    CoinRain = 5,
    SlotPhase = 6,
    GameOver = 7,
  };

  // A round modifier; two travel with "SetMods".
  enum class GameMod : std::int32_t
  {
    LightsOff = 0,
    Coins = 1,
    ExplosiveBullets = 2,
    Shotguns = 3,
    Missiles = 4,
  };

  // Bits of an item won at a personal slot machine; travels with "GivePlayerItem".
  enum class LoadoutItem : std::int32_t
  {
    BonusShields = 1,
    ExplosiveBullets = 2,
    DoubleDamage = 4,
  };

  // The match is for four players at most; every player or killer number that
  // comes from a script, a file or an event is checked against this.
  constexpr int MATCH_PLAYERS = 4;
  inline bool IsPlayerNumber(int player) { return player >= 0 && player < MATCH_PLAYERS; }
}
