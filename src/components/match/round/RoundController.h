#pragma once

#include "components/match/round/MatchTypes.h"
#include "engine/math/Vec3.h"
#include "types/object/GameComponent.h"

#include <string>

namespace Framework
{
  // Runs a match in the arena: a welcome intro, six rounds (each a round
  // start, the round itself and a round-over phase with results, awards and
  // the cashing-in of coins) and the game-over screen, from which Back or
  // Backspace returns to the lobby. A state machine on the space's
  // "LogicUpdate"; it meets the rest of the match through space events and
  // a few fields of its siblings.
  class RoundController : public GameComponent
  {
  public:
    enum EState
    {
      STATE_INTRO = 0,
      STATE_ROUND_START = 1,
      STATE_IN_ROUND = 2,
      STATE_ROUND_OVER = 3,
      STATE_GAME_OVER = 4,
    };

    void Initialize() override;
    void Remove() override;

    void LogicUpdate(float dt);
    void DrawClock();
    void OnSlotFinished(GameMode mode);
    void OnGameStart();
    void OnPersonalSlotDone();

    void Intro(float dt);
    void RoundStart(float dt);
    void InRound(float dt);
    void FinalCountdown();
    void RoundOver(float dt);
    void GiveAwards();
    void ShowCoinTotals();
    void GameOver(float dt);
    // The win cheat: this round becomes the match's last and ends 5 s from
    // now, and the plate under the arena says so, as a round start would.
    void MakeLastRound();
    // The "ROUND n OF 6" plate under the arena shows the current round.
    void ShowRoundPlate();

    Handle m_levelLogic = Handle::null;
    Handle m_chipController = Handle::null;
    Handle m_roundNumberBottom = Handle::null;
    Handle m_coinTotals[MATCH_PLAYERS] = {Handle::null, Handle::null, Handle::null, Handle::null};
    int m_round = 1;
    int m_rounds = 6;
    int m_state = STATE_INTRO;
    float m_timer = 9.0f;
    float m_roundLength = 93.0f;
    bool m_stateEntered = false;
    bool m_roundRunning = false;
    bool m_roundOverSent = false;
    bool m_awardsGiven = false;
    bool m_resultsShown = false;
    bool m_coinTotalsShown = false;
    bool m_personalSlotDoneSent = false;
    bool m_mostChipsShown = false;
    bool m_countdownShown[5] = {};
    std::string m_countdownText;
    Vec3 m_coinTotalPositions[MATCH_PLAYERS] = {
        Vec3(-450.0f, 363.5f, 0.0f), Vec3(450.0f, 363.5f, 0.0f), Vec3(450.0f, 752.5f, 0.0f),
        Vec3(-450.0f, 752.5f, 0.0f)};
    int m_font = 0;
    int m_mode = 0;
    // Once per round: light pattern 2 sent, the bonus text shown.
    bool m_lightPatternSent = false;
    bool m_bonusTextShown = false;

  private:
    GameObject *CreateText(const char *archetype, const Vec3 &position);
    class Level1_Logic *LevelLogic();
    class ChipController *Chips();
    void Play(const char *sound);
  };
}
