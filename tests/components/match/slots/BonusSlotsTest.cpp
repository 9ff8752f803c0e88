/*
 * Follows the bonus side of the slot machines: a coin result on the level machine opens jackpot
 * machines, a jackpot machine reports its reels through BonusResult, and the manager turns that
 * report into CoinBall spawns. The stages are tested separately, by calling a method or raising an
 * event directly, and their effects are read back from shared probe records. Those pile up until
 * cleared, so tests that repeat a stage clear them first. The last tests cover the balls: damage,
 * depth and the edges of the field.
 */
#include "components/combat/weapons/Bullet_Default.h"
#include "components/match/slots/BonusSlots.h"
#include "components/match/slots/CoinBall.h"
#include "components/match/slots/SlotController.h"
#include "components/match/slots/SlotsFixture.h"

#include <array>
#include <string>
#include <vector>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  class BonusSlotsTest : public SlotsTest
  {
  protected:
    BonusSlotController *Bonus(Handle machine)
    {
      return Component<BonusSlotController>(machine, EComponent::BonusSlotController);
    }
  };

  class CoinBallTest : public SlotsTest
  {
  protected:
    // A bullet's object as a collision partner: its damage is all the ball reads.
    Handle Bullet(int damage)
    {
      GameObject *object = m_space->CreateEmptyObject();
      Handle self = object->m_self;
      auto *bullet = static_cast<Bullet_Default *>(m_space->CreateComponent(EComponent::Bullet_Default));
      bullet->m_damage = damage;
      m_space->GetObject(self)->AddComponent(bullet);
      return self;
    }
    // Raises the collision hook on the ball by hand, so no physics has to run; a ball already gone
    // is skipped.
    void Hit(Handle ball, Handle by)
    {
      if (GameObject *object = Object(ball))
        object->GetHooks().Call(Events::OnCollision, by, static_cast<void *>(nullptr));
    }
    CoinBall *Ball(Handle ball) { return Component<CoinBall>(ball, EComponent::CoinBall); }
    bool Alive(Handle ball) { return Object(ball) && Object(ball)->m_alive; }
  };
}

TEST_F(BonusSlotsTest, EachResultBecomesTwoToFiveCoinBallsInTheArena)
{
  // The manager has to exist before the event is raised, as it is what answers BonusResult with
  // spawns.
  Handle manager = MakeObject({EComponent::BonusSlotManager});
  (void)manager;
  struct Case
  {
    int direction, statistic, extra;
    int balls;
  };
  // Direction alone shifts the count: with statistic and extra both 1, direction 1 gives four
  // balls and -1 gives five.
  for (const Case &c : {Case{1, 1, 1, 4}, Case{-1, 1, 1, 5}, Case{1, 0, 2, 2}, Case{-1, 0, 0, 3}, Case{1, 2, 1, 3}})
  {
    ProbeRecords().clear();
    BonusResultArgs args;
    args.direction = c.direction;
    args.statistic = c.statistic;
    args.extra = c.extra;
    m_space->GetHooks().Call(Events::BonusResult, args);
    std::vector<ProbeRecord> spawned = Records("SpawnItem");
    EXPECT_EQ(static_cast<int>(spawned.size()), c.balls) << c.direction << "," << c.statistic << "," << c.extra;
    for (const ProbeRecord &record : spawned)
    {
      EXPECT_EQ(record.text, "CoinBall");
      EXPECT_GE(record.position.x, -600.0f);
      EXPECT_LE(record.position.x, 600.0f);
      EXPECT_GE(record.position.y, -300.0f);
      EXPECT_LE(record.position.y, 300.0f);
      EXPECT_EQ(record.position.z, 0.0f);
    }
  }
}

TEST_F(BonusSlotsTest, TheReelsReportDirectionFiguresAndSide)
{
  Handle machine = Spawn("JPSlotMachine", Vec3(0, 0, 0));
  struct Case
  {
    std::vector<int> results;
    bool side;
    int direction, statistic, extra;
  };
  // The first reel gives the direction, 1 for a 1 and -1 for a 0; the next two are passed on as
  // they are. A list of fewer than three falls back as a whole: {1} reports -1, 0, 0 although its
  // one reel shows a 1.
  for (const Case &c : {Case{{1, 1, 1}, true, 1, 1, 1}, Case{{0, 1, 1}, false, -1, 1, 1},
                        Case{{1, 0, 2}, true, 1, 0, 2}, Case{{1}, false, -1, 0, 0}, Case{{}, true, -1, 0, 0}})
  {
    ProbeRecords().clear();
    Bonus(machine)->side = c.side;
    Bonus(machine)->finished = false;
    std::vector<int> results = c.results;
    Bonus(machine)->OnReelsStopped(&results);
    std::vector<ProbeRecord> reported = Records("BonusResult");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].a, c.direction);
    EXPECT_EQ(reported[0].b, c.statistic);
    EXPECT_EQ(reported[0].c, c.extra);
    EXPECT_EQ(reported[0].d, c.side ? 1 : 0);
    EXPECT_TRUE(Bonus(machine)->finished);
    EXPECT_FLOAT_EQ(Bonus(machine)->timer, 1.0f);
  }
}

TEST_F(BonusSlotsTest, JackpotReelOddsOverManyDraws)
{
  Handle machine = Spawn("JPSlotMachine", Vec3(0, 0, 0));
  // One row per reel, one column per result, each row adding up to 100. With 20000 draws a share
  // near 50 percent has a standard deviation of about 0.35 points, so the tolerance of 1.2 leaves
  // room for more than three of them.
  const std::array<std::array<double, 3>, 3> expected = {{{49, 51, 0}, {39, 20, 41}, {49, 10, 41}}};
  const int draws = 20000;
  for (int reel = 0; reel < 3; ++reel)
  {
    std::array<int, 3> counts{};
    for (int i = 0; i < draws; ++i)
    {
      int result = -1;
      Bonus(machine)->PickReelResult(reel, &result);
      ASSERT_GE(result, 0);
      ASSERT_LE(result, 2);
      ++counts[static_cast<std::size_t>(result)];
    }
    for (std::size_t r = 0; r < 3; ++r)
      EXPECT_NEAR(100.0 * counts[r] / draws, expected[static_cast<std::size_t>(reel)][r], 1.2)
          << "reel " << reel << " result " << r;
  }
  int untouched = -1;
  Bonus(machine)->PickReelResult(3, &untouched);
  EXPECT_EQ(untouched, -1) << "a reel beyond the third gets no result";
}

TEST_F(BonusSlotsTest, AJackpotMachineSlidesOutSpinsReportsAndSlidesBackBehindTheLevelMachine)
{
  for (bool side : {true, false})
  {
    ProbeRecords().clear();
    Handle machine = Spawn("JPSlotMachine", Vec3(0, 0, 1.0f));
    Bonus(machine)->side = side;
    const float sign = side ? -1.0f : 1.0f;
    // 600 - 120 leaves 480, and twelve updates of 10 bring it back to 600. The allowance of 30 is
    // three such updates, for where the timer happens to end.
    StepSeconds(0.6f);
    // Twelve updates of 50 out, six of 20 back, then 10 out until the timer runs out.
    EXPECT_NEAR(Position(machine).x, sign * 600.0f, 30.0f);
    float out = Position(machine).x;
    const SlotMachine *reels = Component<SlotMachine>(machine, EComponent::SlotMachine);
    ASSERT_EQ(reels->Reels().size(), 3u);
    StepSeconds(2.0f);
    EXPECT_TRUE(Records("BonusResult").empty());
    EXPECT_FLOAT_EQ(Position(machine).x, out) << "it waits while the reels spin";
    // The last reel lands 3.4 s after the first update.
    for (int i = 0; i < 90 && Records("BonusResult").empty(); ++i)
      Step();
    // The loop above gives up after 90 updates, so a machine that never reports fails here instead
    // of hanging the test.
    ASSERT_EQ(Records("BonusResult").size(), 1u);
    EXPECT_EQ(Records("BonusResult")[0].d, side ? 1 : 0);
    // One second of waiting, then 60 an update back toward the middle.
    StepSeconds(0.9f);
    EXPECT_FLOAT_EQ(Position(machine).x, out);
    // From about 600 the way back takes ten updates of 60, which fit into what is left of this
    // half second after the wait ends.
    StepSeconds(0.5f);
    EXPECT_FALSE(Object(machine) && Object(machine)->m_alive) << "gone once it reaches the middle";
    Step();
  }
}

TEST_F(BonusSlotsTest, ACoinModifierOnTheLevelMachineOpensJackpotMachinesOnBothSides)
{
  Handle level = MakeObject({EComponent::SoundEmitter, EComponent::SlotMachine, EComponent::SlotController},
                            Vec3(0.0f, 150.0f, 1.0f));
  std::vector<int> results = {1, 1, 1};
  Component<SlotController>(level, EComponent::SlotController)->OnReelsStopped(&results);
  std::vector<Handle> jackpots = ObjectsOf("JPSlotMachine");
  ASSERT_EQ(jackpots.size(), 2u);
  // Counted instead of read by position, so the order of the handles does not matter: one of two
  // machines with side set means one on each side.
  int sides = 0;
  for (Handle jackpot : jackpots)
  {
    sides += Bonus(jackpot)->side ? 1 : 0;
    EXPECT_FLOAT_EQ(Position(jackpot).y, 150.0f);
  }
  EXPECT_EQ(sides, 1) << "the first coin reel's machine opens to the left";
  EXPECT_FLOAT_EQ(Component<SlotController>(level, EComponent::SlotController)->leaveDelay, 6.0f);

  // One coin reel: one machine, on its own side.
  for (Handle jackpot : jackpots)
    Object(jackpot)->Destroy();
  Step();
  Handle again = MakeObject({EComponent::SoundEmitter, EComponent::SlotMachine, EComponent::SlotController});
  std::vector<int> second = {0, 0, 1};
  Component<SlotController>(again, EComponent::SlotController)->OnReelsStopped(&second);
  jackpots = ObjectsOf("JPSlotMachine");
  ASSERT_EQ(jackpots.size(), 1u);
  EXPECT_FALSE(Bonus(jackpots[0])->side);
}

// Coins are the damage divided by twelve, rounded down: 25 gives 2, 15 gives 1, and two hits of 10
// give nothing though they add up to 20. The first four shots total 60, which takes the ball from
// 60 to exactly 0.
TEST_F(CoinBallTest, BulletsKnockOutACoinPerTwelveDamageAndTheBallBurstsBelowZero)
{
  Handle ball = Spawn("CoinBall", Vec3(100.0f, 50.0f, 0.0f));
  ASSERT_NE(Ball(ball), nullptr);
  EXPECT_EQ(Ball(ball)->hitPoints, 60);
  struct Shot
  {
    int damage;
    int coins;
    bool alive;
  };
  // Losses below twelve give nothing and are not carried over; at exactly 0 the ball lives.
  for (const Shot &shot : {Shot{10, 0, true}, Shot{10, 0, true}, Shot{25, 2, true}, Shot{15, 1, true}})
  {
    ProbeRecords().clear();
    Hit(ball, Bullet(shot.damage));
    Step();
    int coins = 0;
    for (const ProbeRecord &record : Records("SpawnCoinsEx"))
      coins += record.a;
    EXPECT_EQ(coins, shot.coins) << "a hit of " << shot.damage;
    EXPECT_EQ(Alive(ball), shot.alive);
  }
  EXPECT_EQ(Ball(ball)->hitPoints, 0);
  ProbeRecords().clear();
  // From 0 this goes to -30: 30 / 12 gives 2 coins, and falling below 0 adds the burst as a second
  // record.
  Hit(ball, Bullet(30));
  Step();
  std::vector<ProbeRecord> coins = Records("SpawnCoinsEx");
  ASSERT_EQ(coins.size(), 2u);
  EXPECT_EQ(coins[0].a, 2) << "the coins of the hit";
  EXPECT_EQ(coins[1].a, 10) << "then the burst";
  EXPECT_FLOAT_EQ(coins[1].position.x, 100.0f);
  EXPECT_FLOAT_EQ(coins[1].position.y, 50.0f);
  EXPECT_FALSE(Alive(ball));
  Step();
  EXPECT_EQ(CountRecords("SpawnCoinsEx"), 2) << "a ball bursts once";
}

TEST_F(CoinBallTest, PartnersWithoutABulletLeaveItWhole)
{
  Handle ball = Spawn("CoinBall", Vec3(0, 0, 0));
  // No components, so there is no damage to read; the null handle after it is a partner that
  // cannot be found at all.
  Handle wall = MakeObject({});
  Hit(ball, wall);
  Hit(ball, Handle::null);
  Step();
  EXPECT_EQ(Ball(ball)->hitPoints, 60);
  EXPECT_TRUE(Records("SpawnCoinsEx").empty());
}

TEST_F(CoinBallTest, ItSinksToThePlayPlaneAndGoesOutsideTheField)
{
  Handle ball = Spawn("CoinBall", Vec3(0, 0, 7.0f));
  Step();
  EXPECT_FLOAT_EQ(Position(ball).z, 5.0f);
  // The ball drops 2 an update while it is above 0: 5, 3, 1, -1. The fourth update finds it below
  // the plane and moves nothing.
  Step(4);
  EXPECT_FLOAT_EQ(Position(ball).z, -1.0f);
  Step();
  EXPECT_FLOAT_EQ(Position(ball).z, -1.0f) << "at or below the plane it stays";
  struct Place
  {
    Vec3 at;
    bool stays;
  };
  // 1010 and 600 still count as inside; one unit more on any of the four sides is out.
  for (const Place &p : {Place{Vec3(1010.0f, 600.0f, 0), true}, Place{Vec3(-1010.0f, -600.0f, 0), true},
                         Place{Vec3(1011.0f, 0, 0), false}, Place{Vec3(-1011.0f, 0, 0), false},
                         Place{Vec3(0, 601.0f, 0), false}, Place{Vec3(0, -601.0f, 0), false}})
  {
    Handle one = Spawn("CoinBall", p.at);
    Step();
    EXPECT_EQ(Alive(one), p.stays) << p.at.x << ", " << p.at.y;
    if (Alive(one))
      Object(one)->Destroy();
    Step();
  }
}
