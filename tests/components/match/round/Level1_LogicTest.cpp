#include "components/combat/events/LevelEvent.h"
#include "components/combat/pickups/PowerUp.h"
#include "components/combat/weapons/Shotgun.h"
#include "components/match/MatchFixture.h"

#include <memory>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  constexpr float STEP = 0.0167f;

  // A real grinder event that notes when it is deleted.
  struct WatchedGrinder : LEGrinderBig
  {
    ~WatchedGrinder() override { ++s_deleted; }
    static inline int s_deleted = 0;
  };
}

TEST_F(MatchTest, TheCountdownShowsThreeTwoOneThenSpawnsOnTheFixedPoints)
{
  StartRound(GameMode::FreeForAll, GameMod::ExplosiveBullets, GameMod::Shotguns);
  m_numbers.clear();
  StepSeconds(3.0f);
  EXPECT_TRUE(Logic()->roundStarted);
  EXPECT_EQ(m_numbers, (std::vector<int>{3, 2, 1}));
  Step(1);
  for (int i = 0; i < 4; ++i)
  {
    GameObject *player = m_space->GetObject(Logic()->players[i]);
    ASSERT_NE(player, nullptr) << i;
    Vec3 at = player->GetComponent<Transform>(EComponent::Transform)->GetTranslation();
    EXPECT_EQ(at.x, Logic()->spawnPoints[i].x);
    EXPECT_EQ(at.y, Logic()->spawnPoints[i].y);
  }
  // The round's modifiers reach every new player: explosive bullets and a
  // shotgun that carries them.
  for (int i = 0; i < 4; ++i)
  {
    PlayerController *player = PlayerOf(i);
    ASSERT_NE(player, nullptr) << i;
    EXPECT_TRUE(player->m_combat.m_explosiveBulletsGranted) << i;
    EXPECT_NE(dynamic_cast<Shotgun *>(player->m_combat.GetWeapon()), nullptr) << i;
  }
}

TEST_F(MatchTest, ADeadPlayerRespawnsTwoSecondsLaterOnASpawnPoint)
{
  StartRound(GameMode::FreeForAll);
  StepSeconds(3.1f);
  Died(2, 1);
  EXPECT_EQ(Logic()->players[2], Handle::null);
  int frames = StepUntil([&] { return Logic()->players[2] != Handle::null; });
  EXPECT_NEAR(frames * STEP, 2.0f, 3 * STEP);
  Vec3 at = m_space->GetObject(Logic()->players[2])->GetComponent<Transform>(EComponent::Transform)->GetTranslation();
  bool onPoint = false;
  for (const Vec3 &point : Logic()->spawnPoints)
    onPoint = onPoint || (point.x == at.x && point.y == at.y);
  EXPECT_TRUE(onPoint);
}

TEST_F(MatchTest, PickupsFallEveryThreeSecondsWithTheirCoins)
{
  // Both modifiers "coins": every pickup brings eight coin pickups.
  StartRound(GameMode::FreeForAll, GameMod::Coins, GameMod::Coins);
  StepSeconds(3.0f + 0.1f);
  int before = CountObjects("CoinPickup");
  Logic()->itemTimer = STEP / 2;
  Logic()->eventTimer = 100.0f;
  Step(1);
  // The pickup itself may be a coin too.
  int coins = CountObjects("CoinPickup") - before;
  EXPECT_TRUE(coins == 8 || coins == 9) << coins;
  EXPECT_FLOAT_EQ(Logic()->itemTimer, 3.0f);
}

TEST_F(MatchTest, DeathTagPaysTheJuggernautAndTheRolePassesToItsKiller)
{
  int jugg = StartDeathTagRound();
  ASSERT_GE(jugg, 0);
  // The juggernaut has a damage boost and 50 more hit points and shields than the others.
  ASSERT_NE(PlayerOf(jugg), nullptr);
  ASSERT_NE(PlayerOf((jugg + 1) % 4), nullptr);
  EXPECT_NE(dynamic_cast<DamageBoost *>(PlayerOf(jugg)->m_powerUp), nullptr);
  EXPECT_FLOAT_EQ(PlayerOf(jugg)->m_combat.m_hitPoints, PlayerOf((jugg + 1) % 4)->m_combat.m_hitPoints + 50.0f);
  EXPECT_FLOAT_EQ(PlayerOf(jugg)->m_combat.m_shields, PlayerOf((jugg + 1) % 4)->m_combat.m_shields + 50.0f);
  EXPECT_EQ(CountObjects("jugg_effect"), 1);
  int coins = Logic()->coins[jugg];
  StepSeconds(3.0f);
  // 25 a second (the first payout comes half a second in).
  EXPECT_GE(Logic()->coins[jugg] - coins, 75);
  EXPECT_LE(Logic()->coins[jugg] - coins, 100);
  int other = (jugg + 1) % 4;
  int victim = (jugg + 2) % 4;
  // A kill as juggernaut raises the income by 10 a second.
  Died(victim, jugg);
  EXPECT_EQ(Level1_Logic::juggernautKills[jugg], 1);
  int otherCoins = Logic()->coins[other];
  Died(jugg, other);
  EXPECT_FALSE(Logic()->juggernaut[jugg]);
  EXPECT_TRUE(Logic()->juggernaut[other]);
  EXPECT_EQ(Logic()->coins[other] - otherCoins, 750 + 200);
  EXPECT_EQ(Logic()->totalCoins[other], 750);
  ASSERT_NE(PlayerOf(other), nullptr);
  EXPECT_NE(dynamic_cast<DamageBoost *>(PlayerOf(other)->m_powerUp), nullptr);
  EXPECT_EQ(CountObjects("jugg_effect"), 2);
}

TEST_F(MatchTest, AJuggernautsSelfKillPaysNothingAndKeepsNoRole)
{
  int jugg = StartDeathTagRound();
  ASSERT_GE(jugg, 0);
  int coins = Logic()->coins[jugg];
  Died(jugg, jugg);
  EXPECT_EQ(Logic()->coins[jugg], coins);
  EXPECT_FALSE(Logic()->juggernaut[jugg]);
  EXPECT_EQ(Chips()->m_roundKills[jugg], 1);
  // Someone still living takes the role in the next update.
  Step(1);
  int next = Juggernaut();
  EXPECT_GE(next, 0);
  EXPECT_NE(next, jugg);
}

// The aura is pinned to its juggernaut: it goes where the player goes, and
// fades out once the player's object is gone.
TEST_F(MatchTest, TheJuggernautsAuraFollowsItsPlayerAndGoesWithIt)
{
  int jugg = StartDeathTagRound();
  ASSERT_GE(jugg, 0);
  std::vector<Handle> auras = ObjectsOf("jugg_effect", m_space);
  ASSERT_EQ(auras.size(), 1u);
  Handle player = Logic()->players[jugg];
  Vec3 start = Position(auras[0], m_space);
  Vec3 away = start.x > 0.0f ? Vec3(-400.0f, 200.0f, 0.0f) : Vec3(400.0f, 200.0f, 0.0f);
  SetPosition(player, away, m_space);
  StepSeconds(1.0f);
  ASSERT_NE(Object(auras[0], m_space), nullptr) << "still following a second later";
  Vec3 at = Position(player, m_space), aura = Position(auras[0], m_space);
  // One frame behind at most: the player moves in the physics step after the aura's update.
  EXPECT_NEAR(aura.x, at.x, 10.0f);
  EXPECT_NEAR(aura.y, at.y, 10.0f);
  EXPECT_NEAR(aura.x, away.x, 100.0f) << "moved with its player";

  Object(player, m_space)->Destroy();
  EXPECT_GE(StepUntil([&] { return Object(auras[0], m_space) == nullptr; }, 600), 0) << "fades with its player";
}

// The level slot machine decides its odds from the round and the mode played
// last: the slot phase hands both to the machine it drops in.
TEST_F(MatchTest, TheSlotPhaseHandsTheRoundAndTheLastModeToItsMachine)
{
  struct Case
  {
    int round;
    GameMode last;
  };
  const Case cases[] = {{4, GameMode::SuddenDeath}, {2, GameMode::FreeForAll}, {5, GameMode::DeathTag}};
  ASSERT_GE(StepUntil([&] { return Logic()->slotAllowed; }), 0);
  for (const Case &c : cases)
  {
    for (Handle machine : ObjectsOf("LevelSlotMachine", m_space))
      Object(machine, m_space)->Destroy();
    Step(1);
    Round()->m_round = c.round;
    Logic()->nextMode = static_cast<int>(c.last);
    Logic()->mode = static_cast<int>(GameMode::SlotPhase);
    Logic()->slotRequested = false;
    ASSERT_GE(StepUntil([&] { return LevelMachine() != nullptr; }, 10), 0) << "round " << c.round;
    EXPECT_EQ(LevelMachine()->round, c.round);
    EXPECT_EQ(LevelMachine()->previousMode, c.last) << "round " << c.round;
  }
}

TEST_F(MatchTest, MakeJuggernautEndsWhenNoListedPlayerExists)
{
  StartRound(GameMode::DeathTag);
  StepSeconds(3.1f);
  for (int i = 0; i < 4; ++i)
  {
    Logic()->juggernaut[i] = false;
    // Handles that name nothing any more.
    Logic()->players[i] = Handle(static_cast<std::uint16_t>(900 + i), 77);
  }
  Logic()->MakeJuggernaut();
  for (bool flag : Logic()->juggernaut)
    EXPECT_FALSE(flag);
}

TEST_F(MatchTest, SuddenDeathEndsAtTheThirdDeathWithTheSurvivorAsWinner)
{
  StartRound(GameMode::SuddenDeath);
  StepSeconds(3.0f);
  Step(1);
  ASSERT_NE(Logic()->players[3], Handle::null);
  Died(0, 3);
  Died(1, 3);
  Step(1);
  EXPECT_GT(Round()->m_timer, 1.0f);
  Died(2, -1);
  Step(2);
  EXPECT_EQ(Round()->m_state, RoundController::STATE_ROUND_OVER);
  EXPECT_EQ(Chips()->m_suddenDeathWinner, 3);
  // Nobody respawns in sudden death.
  EXPECT_EQ(Logic()->players[0], Handle::null);
  StepUntil([&] { return Round()->m_state == RoundController::STATE_ROUND_START; });
  EXPECT_EQ(Chips()->m_chips[3], 2);
}

TEST_F(MatchTest, LoadoutItemsLastUntilRoundOver)
{
  m_space->GetHooks().Call(Events::GivePlayerItem, 1, LoadoutItem::DoubleDamage);
  m_space->GetHooks().Call(Events::GivePlayerItem, 1, LoadoutItem::BonusShields);
  m_space->GetHooks().Call(Events::GivePlayerItem, 5, LoadoutItem::BonusShields);
  EXPECT_EQ(Logic()->loadout[1], 5);
  m_space->GetHooks().Call(Events::RoundOver);
  EXPECT_EQ(Logic()->loadout[1], 0);
}

TEST_F(MatchTest, UncheckedNumbersAreClampedOrIgnored)
{
  EXPECT_EQ(Logic()->modA, 0);
  EXPECT_EQ(Logic()->SetNumOfPlayers(9), 4);
  m_space->GetHooks().Call(Events::GivePlayerCoins, 4, 100);
  m_space->GetHooks().Call(Events::GivePlayerCoins, -1, 100);
  for (int n : Logic()->coins)
    EXPECT_EQ(n, 0);
  Died(4, 0);
  Died(-3, -1);
}

TEST_F(MatchTest, ARunningLevelEventGoesWithTheComponent)
{
  StartRound(GameMode::FreeForAll);
  StepSeconds(3.1f);
  Logic()->eventTimer = STEP / 2;
  Step(1);
  EXPECT_NE(Logic()->currentEvent, nullptr);
  EXPECT_TRUE(Logic()->shaking);
  WatchedGrinder::s_deleted = 0;
  Logic()->currentEvent = std::make_unique<WatchedGrinder>();
  m_space->GetObject(m_match)->RemoveComponent(EComponent::Level1_Logic);
  EXPECT_EQ(WatchedGrinder::s_deleted, 1);
}

TEST_F(MatchTest, LevelEventsAreAnnouncedTwoSecondsAheadAndEndWithTheRound)
{
  StartRound(GameMode::FreeForAll);
  StepSeconds(3.1f);
  Logic()->eventTimer = 1.9f;
  Step(1);
  EXPECT_TRUE(Level1_Logic::warningShown);
  int announced = Logic()->nextEventKind;
  StepSeconds(2.0f);
  // The announced kind is the one that starts.
  LevelEvent *event = Logic()->currentEvent.get();
  ASSERT_NE(event, nullptr);
  if (announced == 1)
    EXPECT_NE(dynamic_cast<LEAsteroids *>(event), nullptr);
  else if (announced == 2)
    EXPECT_NE(dynamic_cast<LEPinwheel *>(event), nullptr);
  else
    EXPECT_NE(dynamic_cast<LEGrinderBig *>(event), nullptr);
  EXPECT_GE(Logic()->eventTimer, 19.0f);
  EXPECT_LE(Logic()->eventTimer, 30.0f);
  m_space->GetHooks().Call(Events::RoundOver);
  EXPECT_EQ(Logic()->currentEvent, nullptr);
}

TEST_F(MatchTest, ALevelWithoutItsSlotMachineSaysSoOnceAndWaits)
{
  // Content that makes no machine: only the machine ends the slot phase.
  CacheArchetype("LevelSlotMachine");
  const std::string line = "makes no slot machine";
  ASSERT_GE(StepUntil([&] { return Logic()->slotRequested; }), 0);
  EXPECT_EQ(LogCount(line), 1);
  StepSeconds(5.0f);
  EXPECT_EQ(Logic()->mode, static_cast<int>(GameMode::SlotPhase));
  EXPECT_FALSE(Round()->m_roundRunning);
  // The next slot phase does not say it again.
  Logic()->slotRequested = false;
  Step(2);
  EXPECT_TRUE(Logic()->slotRequested);
  EXPECT_EQ(LogCount(line), 1);
}
