/*
 * Checks what scripts get from the match: coins, lives, chips and health by player number, the
 * winner, and the end of the match. Each test stores the match's handle under a script name before
 * Run uses it, and the script calls then read fields set from C++.
 */
#include "components/match/MatchFixture.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  struct WinnerCase
  {
    int coins[4];
    int winner;
  };
}

TEST_F(MatchTest, ScriptQueriesAnswerForEveryPlayerNumber)
{
  SetHandle("h", m_match);
  Run("logic = engine.GetSpace('match'):GetObject(h):GetComponent(ComponentDB.Level1_Logic)\n"
      "chips = engine.GetSpace('match'):GetObject(h):GetComponent(ComponentDB.ChipController)");
  for (int i = 0; i < 4; ++i)
  {
    Logic()->coins[i] = 100 * (i + 1);
    Chips()->m_chips[i] = i + 10;
  }
  Logic()->players[2] = Logic()->players[1] = Handle::null;
  // A real player with 37.9 hit points answers 37.
  Handle player = Spawn("Player2", Vec3(0.0f, -440.0f, 0.0f));
  ASSERT_NE(PlayerController::OfObject(Object(player)), nullptr);
  PlayerController::OfObject(Object(player))->m_combat.m_hitPoints = 37.9f;
  Logic()->players[1] = player;
  // -1 and 4 sit just outside the four slots on either side and must answer 0. Lives are expected
  // to show the coin figure, so slot 2 answers 300 to both.
  for (int n : {-1, 0, 1, 2, 3, 4})
  {
    std::string arg = "(" + std::to_string(n) + ")";
    bool valid = n >= 0 && n < 4;
    EXPECT_EQ(Eval("logic:GetPlayerCoins" + arg), valid ? std::to_string(100 * (n + 1)) : "0") << n;
    EXPECT_EQ(Eval("logic:GetPlayerLives" + arg), valid ? std::to_string(100 * (n + 1)) : "0") << n;
    EXPECT_EQ(Eval("chips:GetPlayerChips" + arg), valid ? std::to_string(n + 10) : "0") << n;
    EXPECT_EQ(Eval("logic:GetPlayerHealth" + arg), n == 1 ? "37" : "0") << n;
  }
}

TEST_F(MatchTest, GetWinnerNamesTheOnlyCoinHolder)
{
  // The winner is the slot plus one, so 120 in slot 2 gives 3. Two holders give 0, while four
  // empty slots give 1, the same as coins in slot 0 alone.
  const WinnerCase cases[] = {
      {{0, 0, 120, 0}, 3}, {{0, 40, 120, 0}, 0}, {{0, 0, 0, 0}, 1}, {{5, 0, 0, 0}, 1}, {{0, 0, 0, 9}, 4}};
  SetHandle("h", m_match);
  Run("logic = engine.GetSpace('match'):GetObject(h):GetComponent(ComponentDB.Level1_Logic)");
  for (const WinnerCase &c : cases)
  {
    for (int i = 0; i < 4; ++i)
      Logic()->coins[i] = c.coins[i];
    EXPECT_EQ(Eval("logic:GetWinner()"), std::to_string(c.winner));
  }
}

TEST_F(MatchTest, EndMatchRestartsTheArena)
{
  SetHandle("h", m_match);
  Run("engine.GetSpace('match'):GetObject(h):GetComponent(ComponentDB.Level1_Logic):EndMatch()");
  EXPECT_TRUE(m_engine->m_levelChange);
  EXPECT_EQ(m_engine->m_levelName, "Asteroid");
}
