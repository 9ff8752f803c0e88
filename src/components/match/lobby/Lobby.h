#pragma once

#include "components/match/round/MatchTypes.h"
#include "engine/math/Vec3.h"
#include "modules/meta/Handle.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // The lobby screen: drops in, puts a join text on each player's place,
  // makes a robot for every player who joins, and on Start (a pad) or Enter
  // (the keyboard) sends "GameStart", clears the players away, rises off the
  // screen and changes to the arena.
  class LobbyController : public GameComponent
  {
  public:
    LobbyController();
    void Initialize() override;
    void Remove() override;

    void LogicUpdate(float dt);
    void OnPlayerDied(int player, int killer);
    void Arrive(float dt);
    void Land(float dt);
    void Joining();
    void Leave(float dt);
    void PlayShutdownSounds();

    // Who has joined, one flag per player; cleared when a lobby is made.
    static bool joined[MATCH_PLAYERS];
    static bool s_impactPlayed;

    int state = 0;
    Handle m_players[MATCH_PLAYERS] = {Handle::null, Handle::null, Handle::null, Handle::null};
    Handle m_soundPlayer = Handle::null;
    float m_arriveTime = 1.0f;
    float m_leaveTimer = 3.5f;
    float m_landTimer = 0.5f;
    bool m_joinTextsMade = false;
    bool m_landed = false;
    bool m_startRequested = false;
    bool m_musicStarted = false;
    bool m_shutdownPlayed = false;
    bool m_darknessSent = false;
    Vec3 m_spawnPositions[MATCH_PLAYERS] = {Vec3(-600.0f, -300.0f, 0.0f), Vec3(600.0f, -300.0f, 0.0f),
                                            Vec3(600.0f, 300.0f, 0.0f), Vec3(-600.0f, 300.0f, 0.0f)};
  };

  // The "press A" sign on a player's place in the lobby.
  class JoinText : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void LogicUpdate(float dt);
    void Pulse(float dt);
    void OnGameStart();
    // Marks the player joined (a number outside 0..3 does nothing).
    void Join();

    int playerNum = -1;
    Handle transform = Handle::null;
    Handle sprite = Handle::null;
    Handle m_lobby = Handle::null;
    bool m_pulseUp = false;
    bool m_joined = false;
  };

  // A text of the lobby that goes away when the match starts.
  class TutorialText : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void LogicUpdate(float dt);
    void OnGameStart();
  };
}
