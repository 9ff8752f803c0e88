/*
 * Tests how a player's coins turn into prizes after a round. A counter drops in, takes coins out
 * of the level logic a few at a time and drops a slot machine at each threshold; a machine then
 * drops in itself, spins, and pays by raising an event that the probe records. Setup ties a
 * counter to its player and level logic, and counting starts once it has landed, so the counting
 * tests call MakeCounter, Land and CountOut in that order. The payout and odds tests drive a
 * machine's controller directly.
 */
#include "components/match/round/Level1_Logic.h"
#include "components/match/slots/PersonalSlots.h"
#include "components/match/slots/SlotsFixture.h"
#include "components/transform/Transform.h"

#include <array>
#include <map>
#include <string>
#include <vector>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  class PersonalSlotsTest : public SlotsTest
  {
  protected:
    void SetUp() override
    {
      SlotsTest::SetUp();
      // The level logic's coins, without its rounds running.
      GameObject *level = m_space->CreateEmptyObject();
      m_level = level->m_self;
      m_space->GetObject(m_level)->AddComponent(m_space->CreateComponent(EComponent::Level1_Logic));
    }

    Level1_Logic *Logic() { return Component<Level1_Logic>(m_level, EComponent::Level1_Logic); }

    // A coin counter as the round controller sets one up.
    Handle MakeCounter(int player, bool fast, const Vec3 &at = Vec3(-450.0f, 363.5f, 0.0f))
    {
      Handle counter = MakeObject({EComponent::PersonalSlotSpawner}, at);
      PersonalSlotSpawner::Setup(Object(counter), player, m_level, fast);
      return counter;
    }
    PersonalSlotSpawner *Counter(Handle counter)
    {
      return Component<PersonalSlotSpawner>(counter, EComponent::PersonalSlotSpawner);
    }
    bool Done(Handle counter) { return PersonalSlotSpawner::CountingDone(Object(counter)); }
    // Steps until the counter has dropped in; the next update counts first.
    void Land(Handle counter)
    {
      for (int i = 0; i < 120 && Counter(counter) && !Counter(counter)->arrived; ++i)
        Step();
      ASSERT_TRUE(Counter(counter) && Counter(counter)->arrived);
    }

    struct Trace
    {
      std::vector<int> tierCounts;  // the count when each machine dropped
      int doneAfter = -1;           // counting updates until done
      std::vector<int> perUpdate;   // coins counted in each update
    };
    // Steps one update at a time and compares the counter before and after. It has to start on a
    // landed counter, as updates spent dropping in would be numbered too.
    Trace CountOut(Handle counter, int limit = 2000)
    {
      Trace trace;
      int tier = 0;
      for (int update = 1; update <= limit && Counter(counter); ++update)
      {
        int before = Counter(counter)->count;
        Step();
        PersonalSlotSpawner *c = Counter(counter);
        trace.perUpdate.push_back(c->count - before);
        // A new tier means a machine dropped in this update, and the count noted already includes
        // this update's coins.
        if (c->tier != tier)
        {
          tier = c->tier;
          trace.tierCounts.push_back(c->count);
        }
        if (c->countingDone)
        {
          trace.doneAfter = update;
          break;
        }
      }
      return trace;
    }

    Handle m_level;
  };
}

TEST_F(PersonalSlotsTest, NormalCountingDropsMachinesAtTheThresholdsAndStopsAtTenThousand)
{
  struct Case
  {
    int coins;
    std::vector<int> tierCounts;
    int updates;
    int coinsLeft;
  };
  // At 25 coins an update, 12000 stops at 10000 after 400 updates and leaves 2000; 300 is done
  // within its twelfth update, with no extra one to notice the end. No coins at all still takes
  // the one update that finds nothing.
  for (const Case &c : {Case{12000, {500, 5000, 10000}, 400, 2000}, Case{300, {}, 12, 0}, Case{0, {}, 1, 0},
                        Case{5000, {500, 5000}, 200, 0}})
  {
    ProbeRecords().clear();
    Logic()->coins[1] = c.coins;
    Handle counter = MakeCounter(1, false);
    Land(counter);
    Trace trace = CountOut(counter);
    EXPECT_EQ(trace.tierCounts, c.tierCounts) << c.coins << " coins";
    EXPECT_EQ(trace.doneAfter, c.updates) << c.coins << " coins";
    EXPECT_EQ(Logic()->coins[1], c.coinsLeft) << c.coins << " coins";
    EXPECT_TRUE(Done(counter));
    for (int n : trace.perUpdate)
      EXPECT_LE(n, 25);
    // The machines, their kinds in order, one above the other's right.
    std::vector<Handle> machines = ObjectsOf("playerSlotMachine");
    ASSERT_EQ(machines.size(), c.tierCounts.size());
    for (std::size_t k = 0; k < machines.size(); ++k)
    {
      auto *controller = Component<PersonalSlotController>(Counter(counter)->machines[k],
                                                           EComponent::PersonalSlotController);
      ASSERT_NE(controller, nullptr);
      EXPECT_EQ(controller->kind, static_cast<int>(k));
      EXPECT_EQ(controller->player, 1);
      EXPECT_FALSE(controller->jackpot);
    }
    // Counting goes no further once done.
    int count = Counter(counter)->count;
    Step(5);
    EXPECT_EQ(Counter(counter)->count, count);
    for (Handle machine : machines)
      Object(machine)->Destroy();
    Object(counter)->Destroy();
    Step();
  }
}

TEST_F(PersonalSlotsTest, TheLastRoundCountsFastWithJackpotMachines)
{
  Logic()->coins[2] = 60000;
  Handle counter = MakeCounter(2, true);
  Land(counter);
  Trace trace = CountOut(counter);
  // 201 updates of 50 reach 10050, since the one that starts at exactly 10000 still takes 50.
  // Steps of 100 then run through 49950 to 50050, the first count past 50000, where the third
  // machine drops and counting ends with coins left over.
  EXPECT_EQ(trace.tierCounts, (std::vector<int>{5000, 10000, 50050}));
  EXPECT_EQ(Counter(counter)->count, 50050);
  EXPECT_EQ(Logic()->coins[2], 9950);
  // 50 coins an update up to 10050, then 100.
  ASSERT_GE(trace.perUpdate.size(), 202u);
  for (std::size_t i = 0; i < 201; ++i)
    EXPECT_EQ(trace.perUpdate[i], 50) << "update " << i;
  for (std::size_t i = 201; i < trace.perUpdate.size(); ++i)
    EXPECT_EQ(trace.perUpdate[i], 100) << "update " << i;
  for (Handle machine : Counter(counter)->machines)
  {
    auto *controller = Component<PersonalSlotController>(machine, EComponent::PersonalSlotController);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->jackpot);
  }
}

TEST_F(PersonalSlotsTest, TheLastRoundStopsOnlyWhenTheCoinsRunOut)
{
  Logic()->coins[0] = 20000;
  Handle counter = MakeCounter(0, true);
  Land(counter);
  Trace trace = CountOut(counter);
  EXPECT_EQ(trace.tierCounts, (std::vector<int>{5000, 10000}));
  // A normal count would have stopped at 10000. Here the steps of 100 go on from 10050 to 19950,
  // and the last update takes just the 50 that remain.
  EXPECT_EQ(Counter(counter)->count, 20000);
  EXPECT_EQ(Logic()->coins[0], 0);
}

TEST_F(PersonalSlotsTest, ACounterWithoutLevelLogicOrWithABadPlayerCountsNothing)
{
  Handle lost = MakeObject({EComponent::PersonalSlotSpawner});
  Handle stranger = MakeCounter(7, false);
  Logic()->coins[0] = 900;
  // Both counters were made in the same update, so waiting for one lands the other too. The first
  // never went through Setup and so has no level logic; the second has it, but player 7 is beyond
  // the four slots.
  Land(lost);
  Step();
  EXPECT_TRUE(Counter(lost)->countingDone);
  EXPECT_TRUE(Counter(stranger)->countingDone);
  EXPECT_EQ(Counter(stranger)->count, 0);
  EXPECT_EQ(Logic()->coins[0], 900);
}

TEST_F(PersonalSlotsTest, TheCounterDropsInAndClearsAwayAfterPersonalSlotDone)
{
  Logic()->coins[0] = 600;
  Handle counter = MakeCounter(0, false, Vec3(-450.0f, 363.5f, 0.0f));
  Land(counter);
  // Twelve updates down by 40, six up by 40, twelve down by 20.
  EXPECT_NEAR(Position(counter).y, 363.5f - 480.0f, 1e-3f);
  EXPECT_FLOAT_EQ(Component<Transform>(counter, EComponent::Transform)->GetRotation(), 0.0f);
  // 600 coins take 24 updates and reach 500 at the twentieth, so 40 updates finish the count with
  // one machine dropped.
  Step(40);
  ASSERT_EQ(CountOf("coin_rain"), 1);
  EXPECT_NEAR(Position(ObjectsOf("coin_rain")[0]).x, -450.0f + 72.0f, 1e-3f);
  ASSERT_EQ(CountOf("playerSlotMachine"), 1);
  // Made 800 above the counter and 32 to its left, it drops 960 in its own arrival.
  Handle machine = ObjectsOf("playerSlotMachine")[0];
  StepSeconds(0.6f);
  EXPECT_NEAR(Position(machine).x, Position(counter).x - 32.0f, 1e-3f);
  EXPECT_NEAR(Position(machine).y, Position(counter).y + 800.0f - 960.0f, 1e-3f);

  // The wait is five seconds from here and the second report does not alter it: the counter still
  // stands after 4.8 s and is gone by 5.2, together with its rain and machine.
  m_space->GetHooks().Call(Events::PersonalSlotDone);
  m_space->GetHooks().Call(Events::PersonalSlotDone);
  StepSeconds(4.8f);
  EXPECT_TRUE(Object(counter));
  StepSeconds(0.4f);
  EXPECT_FALSE(Object(counter) && Object(counter)->m_alive);
  EXPECT_EQ(CountOf("coin_rain"), 0);
  EXPECT_EQ(CountOf("playerSlotMachine"), 0);
}

TEST_F(PersonalSlotsTest, WithoutPersonalSlotDoneTheCounterGoesFifteenSecondsAfterArriving)
{
  Handle counter = MakeCounter(3, false);
  Land(counter);
  StepSeconds(14.8f);
  EXPECT_TRUE(Object(counter));
  StepSeconds(0.4f);
  EXPECT_FALSE(Object(counter) && Object(counter)->m_alive);
}

TEST_F(PersonalSlotsTest, MachinesPayByTheFirstReel)
{
  struct Case
  {
    int kind;
    bool jackpot;
    int result;
    const char *event;
    int amount;
  };
  const std::vector<Case> cases = {
      {0, false, 0, "GivePlayerChip", 1},    {0, false, 1, "GivePlayerCoins", 2500},
      {0, false, 2, "GivePlayerItem", 1},    {1, false, 2, "GivePlayerItem", 4},
      {2, false, 2, "GivePlayerItem", 2},    {1, false, 3, "GivePlayerCoins", 7500},
      {2, false, 4, "GivePlayerCoins", 15000}, {0, true, 0, "GivePlayerChip", 1},
      {1, true, 1, "GivePlayerChip", 2},     {2, true, 2, "GivePlayerChip", 3},
  };
  Handle machine = Spawn("playerSlotMachine", Vec3(0, 0, 0));
  auto *controller = Component<PersonalSlotController>(machine, EComponent::PersonalSlotController);
  ASSERT_NE(controller, nullptr);
  controller->player = 2;
  for (const Case &c : cases)
  {
    ProbeRecords().clear();
    controller->kind = c.kind;
    controller->jackpot = c.jackpot;
    // The first reel alone decides; the 4s on the others are there to be ignored. For kind 2, a 4
    // on the first reel would pay 15000 coins.
    std::vector<int> results = {c.result, 4, 4};
    controller->PayOut(&results);
    ASSERT_EQ(ProbeRecords().size(), 1u) << c.kind << "/" << c.result;
    EXPECT_EQ(ProbeRecords()[0].event, c.event) << c.kind << "/" << c.result;
    EXPECT_EQ(ProbeRecords()[0].a, 2);
    EXPECT_EQ(ProbeRecords()[0].b, c.amount) << c.kind << "/" << c.result;
  }
  // No reels, or a result off the table: nothing.
  ProbeRecords().clear();
  std::vector<int> none;
  controller->PayOut(&none);
  std::vector<int> off = {5};
  controller->PayOut(&off);
  // Gold reels end at result 2, so the 3 that pays 7500 coins on a plain machine of kind 1 is off
  // the table here.
  controller->jackpot = true;
  std::vector<int> three = {3};
  controller->PayOut(&three);
  EXPECT_TRUE(ProbeRecords().empty());
}

TEST_F(PersonalSlotsTest, ResultWeightsGiveTheDocumentedChances)
{
  // Every draw 0..99 once: the exact chances in a hundred.
  const std::map<int, std::array<int, 5>> expected = {
      {0, {6, 40, 35, 18, 1}}, {1, {6, 30, 35, 25, 4}}, {2, {6, 20, 30, 32, 12}}};
  for (const auto &[kind, chances] : expected)
  {
    std::array<int, 5> seen{};
    // ResultFor is handed the draw, so nothing is random here: running r through 0 to 99 counts
    // exactly how many draws lead to each result. For kind 0, result 0 takes 6 of them and result
    // 4 just one.
    for (int r = 0; r < 100; ++r)
      ++seen[static_cast<std::size_t>(PersonalSlotController::ResultFor(kind, false, r))];
    EXPECT_EQ(seen, chances) << "kind " << kind;
  }
  // Gold spreads the hundred draws over three results, 70, 25 and 5, and leaves 3 and 4 at zero.
  std::array<int, 5> gold{};
  for (int r = 0; r < 100; ++r)
    ++gold[static_cast<std::size_t>(PersonalSlotController::ResultFor(0, true, r))];
  EXPECT_EQ(gold, (std::array<int, 5>{70, 25, 5, 0, 0}));

  // And the machine's own draws follow them.
  Handle machine = Spawn("playerSlotMachine", Vec3(0, 0, 0));
  auto *controller = Component<PersonalSlotController>(machine, EComponent::PersonalSlotController);
  controller->kind = 0;
  // Random draws can be compared only within a tolerance. Result 4 has a chance of 1 percent, less
  // than the 1.2 allowed, so its exact share rests on the counts above.
  const int draws = 20000;
  std::array<int, 5> counts{};
  for (int i = 0; i < draws; ++i)
  {
    int result = -1;
    controller->PickReelResult(0, &result);
    ASSERT_GE(result, 0);
    ASSERT_LE(result, 4);
    ++counts[static_cast<std::size_t>(result)];
  }
  const std::array<int, 5> &chances = expected.at(0);
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(100.0 * counts[i] / draws, chances[i], 1.2) << "result " << i;
}

TEST_F(PersonalSlotsTest, AMachineDropsInSpinsAndPaysOnce)
{
  Handle machine = Spawn("playerSlotMachine", Vec3(100.0f, 800.0f, 0.0f));
  auto *controller = Component<PersonalSlotController>(machine, EComponent::PersonalSlotController);
  controller->player = 1;
  controller->kind = 2;
  StepSeconds(0.6f);
  EXPECT_TRUE(Component<PersonalSlotController>(machine, EComponent::PersonalSlotController)->arrived);
  // Twelve updates down by 80, six up by 40, then down by 20.
  EXPECT_NEAR(Position(machine).y, 800.0f - 960.0f + 240.0f - 240.0f, 1e-3f);
  // The reels land after 3.0, 3.2 and 3.4 s.
  StepSeconds(2.6f);
  // 0.6 + 2.6 is 3.2 s, with the last reel still turning; the next half second takes it past 3.4.
  // Payment waits for all three reels even though the first one sets it.
  EXPECT_TRUE(ProbeRecords().empty());
  StepSeconds(0.5f);
  const std::vector<ProbeRecord> &paid = ProbeRecords();
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(paid[0].a, 1);
  StepSeconds(3.0f);
  EXPECT_EQ(ProbeRecords().size(), 1u) << "a machine pays once";
  // Kind 2 shows the player's third strip.
  const SlotMachine *reels = Component<SlotMachine>(machine, EComponent::SlotMachine);
  ASSERT_EQ(reels->Reels().size(), 3u);
  // This is one symbol's share of the strip: five possible results make 1 / 5 = 0.2.
  EXPECT_NEAR(reels->Reels()[0].symbol, 0.2f, 1e-5f);
}

TEST_F(PersonalSlotsTest, GoldReelsHaveThreeSymbols)
{
  Handle machine = Spawn("playerSlotMachine", Vec3(0, 0, 0));
  Component<PersonalSlotController>(machine, EComponent::PersonalSlotController)->jackpot = true;
  StepSeconds(4.0f);
  const SlotMachine *reels = Component<SlotMachine>(machine, EComponent::SlotMachine);
  ASSERT_EQ(reels->Reels().size(), 3u);
  for (const SlotReel &reel : reels->Reels())
    EXPECT_NEAR(reel.symbol, 1.0f / 3.0f, 1e-5f);
  ASSERT_EQ(ProbeRecords().size(), 1u);
  // Certain despite the random draw, because the gold results 0, 1 and 2 each pay chips.
  EXPECT_EQ(ProbeRecords()[0].event, "GivePlayerChip");
}
