#pragma once

#include "components/match/round/MatchTypes.h"
#include "modules/meta/Handle.h"
#include "types/object/GameComponent.h"

#include <string>

namespace Framework
{
  class ChipController;

  // The results screen: drops in with a bump and a wobble, shows the round's
  // figures of the source object's chip controller in columns, marks the
  // best players with chips, and flies out after its display time. The
  // final results of a match (mode 7) stay until the level changes.
  class RoundResults : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;

    void LogicUpdate(float dt);
    void Land(float dt);
    void FindWinners();
    void MoveWinnerChips();
    void Draw();
    void DrawPanel(const char *title, float titleX, float figureX, const int *ints, const float *floats);
    // The final results' verdict, as marked by the chips: "PLAYER 2 WINS!",
    // "PLAYERS 1 AND 3 WIN!", or "NO WINNER" while nobody has a chip.
    std::string WinnerLine() const;
    // How to leave the game-over screen (the round controller's keys).
    static const char *const LEAVE_PROMPT;
    // The object's results screen shows the source's figures for the mode;
    // a negative display time keeps the screen's own.
    static void Show(GameObject *object, Handle source, int mode, float displayTime);

    Handle transform = Handle::null;
    Handle sprite = Handle::null;
    Handle m_source = Handle::null;
    Handle m_winnerChips[MATCH_PLAYERS] = {Handle::null, Handle::null, Handle::null, Handle::null};
    float m_arriveTimer = 0.5f;
    float m_showTimer = 6.0f;
    bool m_isWinner[MATCH_PLAYERS] = {};
    bool m_chipSpawned[MATCH_PLAYERS] = {};
    bool m_arrived = false;
    bool m_showing = false;
    // The final verdict has been written to the log.
    bool m_verdictLogged = false;
    int mode = 2;
    int m_titleFont = 0;
    int m_valueFont = 0;

    // The landing thud plays once in the program's run.
    static bool s_impactPlayed;

  private:
    ChipController *Source();
    void DrawCentred(const char *text, float y, float size, int font, float r, float g, float b);
  };
}
