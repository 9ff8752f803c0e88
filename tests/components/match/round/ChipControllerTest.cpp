#include "components/match/MatchFixture.h"
#include "components/MetricsProbe.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // The statistics records of the kind for the player.
  int Recorded(const std::vector<MetricsData> &records, int kind, int player)
  {
    int n = 0;
    for (const MetricsData &record : records)
      n += record.kind == kind && record.player == player;
    return n;
  }

  struct AwardCase
  {
    int kills[4];
    float itTime[4];
    int ffaChips[4];
    int juggChips[4];
  };

  const AwardCase AWARD_CASES[] = {
      // Ties all win.
      {{3, 3, 1, 0}, {0.0f, 12.5f, 12.5f, 3.0f}, {2, 2, 0, 0}, {0, 2, 2, 0}},
      // Nobody scored: nobody wins.
      {{0, 0, 0, 0}, {0.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {{0, 0, 0, 1}, {4.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 2}, {2, 0, 0, 0}},
      {{2, 2, 2, 2}, {1.0f, 1.0f, 1.0f, 1.0f}, {2, 2, 2, 2}, {2, 2, 2, 2}},
  };
}

TEST_F(MatchTest, AwardsGoToEveryLeaderAndNeverForZero)
{
  for (const AwardCase &c : AWARD_CASES)
  {
    ChipController *chips = Chips();
    for (int i = 0; i < 4; ++i)
    {
      chips->m_chips[i] = 0;
      chips->m_roundKills[i] = c.kills[i];
      chips->m_roundItTime[i] = c.itTime[i];
    }
    chips->FFAAwards();
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(chips->m_chips[i], c.ffaChips[i]) << "kills, player " << i;
    for (int &n : chips->m_chips)
      n = 0;
    m_space->GetHooks().Call(Events::JuggAwards);
    chips = Chips();
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(chips->m_chips[i], c.juggChips[i]) << "time, player " << i;
  }
}

TEST_F(MatchTest, SuddenDeathAwardsOnlyARecordedWinner)
{
  ChipController *chips = Chips();
  chips->SDAwards();
  for (int n : chips->m_chips)
    EXPECT_EQ(n, 0);
  chips->m_suddenDeathWinner = 2;
  chips->SDAwards();
  EXPECT_EQ(chips->m_chips[2], 2);
  EXPECT_EQ(chips->m_suddenDeathWinner, -1);
}

TEST_F(MatchTest, ChipsFromEventsAndOutOfRangePlayersIgnored)
{
  m_space->GetHooks().Call(Events::GivePlayerChip, 2, 3);
  m_space->GetHooks().Call(Events::GivePlayerChip, -1, 5);
  m_space->GetHooks().Call(Events::GivePlayerChip, 4, 5);
  EXPECT_EQ(Chips()->m_chips[2], 3);
  EXPECT_EQ(Chips()->m_chips[0] + Chips()->m_chips[1] + Chips()->m_chips[3], 0);
}

TEST_F(MatchTest, DeathsCountOnlyInsideARound)
{
  Died(1, 0);  // intro: nothing
  EXPECT_EQ(Chips()->m_totalDeaths[1], 0);
  StartRound(GameMode::FreeForAll);
  Died(1, 0);
  Died(2, -1);  // no killer
  Died(3, 3);   // a self-kill is his own kill
  Died(0, 7);   // a killer number from nowhere counts no kill
  Died(-1, 2);  // a player number from nowhere counts nothing
  ChipController *chips = Chips();
  EXPECT_EQ(chips->m_roundDeaths[1], 1);
  EXPECT_EQ(chips->m_roundDeaths[2], 1);
  EXPECT_EQ(chips->m_roundDeaths[3], 1);
  EXPECT_EQ(chips->m_roundDeaths[0], 1);
  EXPECT_EQ(chips->m_roundKills[0], 1);
  EXPECT_EQ(chips->m_roundKills[3], 1);
  EXPECT_EQ(chips->m_totalKills[2], 0);
  EXPECT_EQ(chips->m_totalKills[0] + chips->m_totalKills[1] + chips->m_totalKills[2] + chips->m_totalKills[3], 2);
  Round()->m_state = RoundController::STATE_ROUND_OVER;
  Died(1, 0);
  EXPECT_EQ(Chips()->m_roundDeaths[1], 1);
  m_space->GetHooks().Call(Events::RoundStart);
  EXPECT_EQ(Chips()->m_roundDeaths[1], 0);
  EXPECT_EQ(Chips()->m_totalDeaths[1], 1);
}

// The statistics file's "Deaths:" counts the deaths the match counts: one
// death record for each death of a round in play (with where it happened),
// none for the lobby's or the intro's, none for the clean-up kill of every
// robot when the results come.
TEST_F(MatchTest, TheStatisticsCountTheDeathsTheMatchCounts)
{
  std::vector<MetricsData> records;
  m_engine->AddSystem(new MetricsProbe(records));
  auto recordedDeaths = [&](int player) { return Recorded(records, MetricsData::KIND_DEATH, player); };
  Died(1, 0);  // the intro
  StartRound(GameMode::FreeForAll);
  StepSeconds(3.1f);
  Step(1);
  Died(1, 0);
  Died(2, -1);
  Died(3, 3);
  ASSERT_NE(PlayerOf(0), nullptr);
  SetPosition(Logic()->players[0], Vec3(123.0f, -45.0f, 0.0f), m_space);
  PlayerOf(0)->m_combat.Kill(2);
  Step(1);
  const MetricsData *where = nullptr;
  for (const MetricsData &record : records)
    if (record.kind == MetricsData::KIND_DEATH && record.player == 0)
      where = &record;
  ASSERT_NE(where, nullptr);
  EXPECT_EQ(where->c, 123);
  EXPECT_EQ(where->d, -45);

  // The results come: every living robot is killed without a killer.
  ASSERT_GE(StepUntil([&] { return PlayerOf(0) != nullptr; }, 600), 0);
  Round()->m_state = RoundController::STATE_ROUND_OVER;
  for (int i = 0; i < 4; ++i)
    if (PlayerController *player = PlayerOf(i))
      player->m_combat.Kill(-1);
  Step(2);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(recordedDeaths(i), 1) << "player " << i;
    EXPECT_EQ(recordedDeaths(i), Chips()->m_totalDeaths[i]) << "player " << i;
  }
}

// The statistics file's "Kills:" counts the kills the match counts (the
// game-over screen's "Total Kills"): one kill record for each kill of a round
// in play, none for a kill in the intro, none for a kill made after
// "ROUND OVER" (whose death is not counted either).
TEST_F(MatchTest, TheStatisticsCountTheKillsTheMatchCounts)
{
  std::vector<MetricsData> records;
  m_engine->AddSystem(new MetricsProbe(records));
  auto recordedKills = [&](int player) { return Recorded(records, MetricsData::KIND_KILL, player); };
  Died(1, 0);  // the intro
  EXPECT_EQ(recordedKills(0), 0) << "a kill in the intro";
  StartRound(GameMode::FreeForAll);
  StepSeconds(3.1f);
  Step(1);
  Died(1, 0);
  Died(2, -1);
  Died(3, 3);  // his own kill
  ASSERT_NE(PlayerOf(0), nullptr);
  PlayerOf(0)->m_combat.Kill(2);
  Step(3);
  const int inRound[4] = {1, 0, 1, 1};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(recordedKills(i), inRound[i]) << "player " << i;
  for (const MetricsData &record : records)
    if (record.kind == MetricsData::KIND_KILL)
    {
      EXPECT_EQ(record.a, 15);
    }

  // After "ROUND OVER" a robot still standing kills another one.
  ASSERT_GE(StepUntil([&] { return PlayerOf(0) != nullptr && PlayerOf(1) != nullptr; }, 600), 0);
  Round()->m_state = RoundController::STATE_ROUND_OVER;
  PlayerOf(0)->m_combat.Kill(1);
  Step(2);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(recordedKills(i), inRound[i]) << "player " << i;
    EXPECT_EQ(recordedKills(i), Chips()->m_totalKills[i]) << "player " << i;
  }
}

TEST_F(MatchTest, AFreeForAllRoundPaysItsTopKillerAtRoundOver)
{
  StartRound(GameMode::FreeForAll);
  StepSeconds(3.5f);
  Died(1, 0);
  Died(2, 0);
  Died(0, 3);
  // Kills in a round pay 200 coins each to the killer (the coin counters
  // count them out after the round).
  EXPECT_EQ(Logic()->coins[0], 400);
  EXPECT_EQ(Logic()->coins[3], 200);
  EXPECT_EQ(Logic()->totalCoins[0], 0);
  Round()->m_timer = 0.0f;
  StepUntil([&] { return Round()->m_state == RoundController::STATE_ROUND_START; });
  EXPECT_EQ(Chips()->m_chips[0], 2);
  EXPECT_EQ(Chips()->m_chips[3], 0);
}

TEST_F(MatchTest, EveryJuggernautsTimeReachesTheMatchTotal)
{
  StartRound(GameMode::DeathTag);
  StepSeconds(4.0f);
  int first = Juggernaut();
  ASSERT_GE(first, 0);
  StepSeconds(2.0f);
  float firstTime = Chips()->m_roundItTime[first];
  EXPECT_GT(firstTime, 2.0f);
  int killer = (first + 1) % 4;
  Died(first, killer);
  EXPECT_TRUE(Logic()->juggernaut[killer]);
  StepSeconds(3.0f);
  // The mode's time runs out: the flags go before "RoundOver" arrives.
  Logic()->roundTimer = 0.0f;
  Round()->m_timer = 0.0f;
  StepUntil([&] { return Round()->m_state == RoundController::STATE_ROUND_START; });
  ChipController *chips = Chips();
  EXPECT_FLOAT_EQ(chips->m_totalItTime[first], firstTime);
  EXPECT_NEAR(chips->m_totalItTime[killer], 3.0f, 0.1f);
  EXPECT_EQ(chips->m_chips[killer], 2);
}
