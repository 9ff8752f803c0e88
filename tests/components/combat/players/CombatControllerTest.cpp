/*
 * Tests how a player takes damage, recharges, dies and changes weapons. Damage arrives by a direct
 * TakeDamage call, by the DealDamageToPlayer event or by a projectile passed to OnHit, and goes to
 * the shields before the hit points unless it bypasses them. A new player is invulnerable for a
 * while, so tests that need damage to count call ClearSpawn first. A death sets state at once, but
 * its events and the removal of the object come with later steps, so the order of hits, steps and
 * checks matters.
 */
#include "components/combat/players/PlayerFixture.h"
#include "components/MetricsProbe.h"

#include "components/combat/players/CombatController.h"
#include "components/combat/weapons/Weapon.h"
#include "components/combat/weapons/WeaponTable.h"
#include "components/combat/weapons/Bullet_Default.h"
#include "components/match/round/RoundController.h"
#include "engine/core/ISystem.h"
#include "engine/core/Message.h"
#include "systems/metrics/MetricsData.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // Adds nothing to PlayerTest. It gives these tests a suite name of their own, since TEST_F names
  // the suite after the fixture class.
  class CombatTest : public PlayerTest
  {
  };
}

TEST_F(CombatTest, DamageGoesThroughTheShieldsFirst)
{
  struct Case
  {
    const char *what;
    float shields, hitPoints, amount;
    int from;
    bool bypass;
    float shieldsAfter, hitPointsAfter, rechargeTimer, flash;
    bool dead;
  };
  // In the broken shield case 10 of the 30 points go into the shields and 20 into the hit points,
  // 50 to 30. A shield that holds sets a recharge wait of 1 second and a hit flash, while one that
  // breaks sets 2 seconds and no flash. Hit points stop at 0: the laser has 400 points left over
  // for 50.
  const Case cases[] = {
    {"a bullet the shield holds", 150, 50, 20, 1, false, 130, 50, 1.0f, 0.3f, false},
    {"a laser through 100 shields", 100, 50, 500, 2, false, 0, 0, 2.0f, 0.0f, true},
    {"the overflow of a broken shield", 10, 50, 30, 1, false, 0, 30, 2.0f, 0.0f, false},
    {"no shields: all from the hit points", 0, 50, 5, 1, false, 0, 45, 0.0f, 0.0f, false},
    {"bypassing the shields", 150, 50, 20, 1, true, 150, 30, 0.0f, 0.0f, false},
    {"a negative amount", 150, 50, -20, 1, false, 150, 50, 0.0f, 0.0f, false},
    {"self damage not allowed", 150, 50, 20, 0, false, 150, 50, 0.0f, 0.0f, false},
  };
  Handle player = MakePlayer(0, Vec3(0, 0, 0));
  for (const Case &c : cases)
  {
    CombatController &combat = Combat(player);
    // One player serves all cases, so whatever a case can change is put back here. No Step runs in
    // the loop, so the player killed in the second case is not removed before the third.
    combat.m_dead = false;
    combat.m_killer = -1;
    combat.m_shields = c.shields;
    combat.m_hitPoints = c.hitPoints;
    combat.m_rechargeTimer = 0.0f;
    combat.m_hitFlashTimer = 0.0f;
    ClearSpawn(player);
    combat.TakeDamage(c.amount, c.from, false, c.bypass);
    EXPECT_FLOAT_EQ(combat.m_shields, c.shieldsAfter) << c.what;
    EXPECT_FLOAT_EQ(combat.m_hitPoints, c.hitPointsAfter) << c.what;
    EXPECT_FLOAT_EQ(combat.m_rechargeTimer, c.rechargeTimer) << c.what;
    EXPECT_FLOAT_EQ(combat.m_hitFlashTimer, c.flash) << c.what;
    EXPECT_EQ(combat.m_dead, c.dead) << c.what;
    if (c.dead)
    {
      EXPECT_EQ(combat.m_killer, c.from) << c.what;
    }
  }
}

TEST_F(CombatTest, SpawnInvulnerabilityAndTheDamageEvent)
{
  Handle player = MakePlayer(1, Vec3(0, 0, 0));
  Step();
  m_space->GetHooks().Call(Events::DealDamageToPlayer, 30.0f, 1);
  // The event is sent before the spawn protection has run out, so nothing is taken off.
  EXPECT_FLOAT_EQ(Combat(player).m_shields, 150.0f) << "spawn invulnerable";
  StepSeconds(1.6f);
  EXPECT_FALSE(Combat(player).m_spawnInvulnerable);
  m_space->GetHooks().Call(Events::DealDamageToPlayer, 30.0f, 2);
  EXPECT_FLOAT_EQ(Combat(player).m_shields, 150.0f) << "another player's number";
  m_space->GetHooks().Call(Events::DealDamageToPlayer, 30.0f, 1);
  EXPECT_FLOAT_EQ(Combat(player).m_shields, 120.0f);
  // The event names no shooter, so the log shows player -1. The numbers are the values after the
  // hit.
  EXPECT_EQ(LogCount("Player 1 took 30.00 damage from player -1. [HP: 50.00/50.00 | SH: 120.00/150.00]"), 1);
}

TEST_F(CombatTest, ShieldsWaitThenRechargeAtThirtyPerSecond)
{
  Handle player = MakePlayer(1, Vec3(0, 0, 0));
  Step();
  ClearSpawn(player);
  Combat(player).TakeDamage(20.0f, 2, false, false);
  StepSeconds(0.95f);
  EXPECT_FLOAT_EQ(Combat(player).m_shields, 130.0f) << "still waiting";
  StepSeconds(0.2f);
  EXPECT_GT(Combat(player).m_shields, 130.0f) << "recharging after 1 s";
  EXPECT_TRUE(Combat(player).m_shieldDamaged);
  // 20 points at 30 per second: two thirds of a second more.
  StepSeconds(0.4f);
  EXPECT_TRUE(Combat(player).m_shieldDamaged);
  // At about 1.55 s the shields are near 146.5, still damaged. The missing 20 points need 1 s of
  // waiting and 0.67 s of recharge, so by 1.85 s they are full.
  StepSeconds(0.3f);
  EXPECT_FLOAT_EQ(Combat(player).m_shields, 150.0f);
  EXPECT_FALSE(Combat(player).m_shieldDamaged) << "recharged";
  EXPECT_GT(Combat(player).m_glowTimer, 5.0f) << "the full glow after a recharge";
}

// A shield power-up can leave the shields above their maximum. A recharge
// ends only when it climbs to the maximum from below: above it nothing is
// recharged, nothing ends (no recharged glow) and the extra is kept, until a
// hit takes the shields under the maximum and the recharge brings them back.
TEST_F(CombatTest, ShieldsAboveTheMaximumAreNotARechargeThatEnds)
{
  Handle player = MakePlayer(1, Vec3(0, 0, 0));
  Step();
  ClearSpawn(player);
  Combat(player).TakeDamage(20.0f, 2, false, false);
  // Raised after the hit, so the damaged flag is already set and the test can show that it stays
  // set above the maximum.
  Combat(player).m_shields = 350.0f;
  Combat(player).m_glowTimer = 0.0f;
  StepSeconds(1.5f);
  EXPECT_TRUE(Combat(player).m_shieldDamaged) << "no recharge reached the maximum";
  ASSERT_FLOAT_EQ(Combat(player).m_shields, 350.0f);
  EXPECT_FLOAT_EQ(Combat(player).m_glowTimer, 0.0f) << "no recharged glow";
  EXPECT_LT(Combat(player).m_rechargeTimer, 0.0f);

  Combat(player).TakeDamage(210.0f, 2, false, false);
  EXPECT_FLOAT_EQ(Combat(player).m_shields, 140.0f);
  // One second of waiting, a third of a second for the missing 10 points at 30 per second, and 0.2
  // s to spare.
  StepSeconds(1.0f + 10.0f / 30.0f + 0.2f);
  EXPECT_FLOAT_EQ(Combat(player).m_shields, 150.0f);
  EXPECT_FALSE(Combat(player).m_shieldDamaged) << "recharged from below to the maximum";
  EXPECT_GT(Combat(player).m_glowTimer, 5.0f) << "the full glow after a recharge";
}

// A recharge step that lands exactly on the maximum ends the recharge: left
// damaged at a full shield, no later step would ever end it.
TEST_F(CombatTest, ARechargeLandingExactlyOnTheMaximumEnds)
{
  Handle player = MakePlayer(1, Vec3(0, 0, 0));
  Step();
  ClearSpawn(player);
  CombatController &combat = Combat(player);
  const float step = combat.m_rechargeRate * Dt();
  const float landing = combat.m_maxShields - step;
  // Compared exactly, because a rounding error here would make the step miss the maximum and the
  // test would then check a different case.
  ASSERT_EQ(landing + step, combat.m_maxShields) << "one step lands exactly on the maximum";
  combat.m_shieldDamaged = true;
  // Below zero means the wait is over, so the very next step recharges.
  combat.m_rechargeTimer = -1.0f;
  combat.m_shields = landing;
  combat.m_glowTimer = 0.0f;
  Step();
  EXPECT_EQ(Combat(player).m_shields, Combat(player).m_maxShields);
  EXPECT_FALSE(Combat(player).m_shieldDamaged) << "the recharge ended";
  EXPECT_GT(Combat(player).m_glowTimer, 5.0f) << "the full glow after a recharge";
}

TEST_F(CombatTest, DeathSendsItsEventsOnceAndRemovesThePlayer)
{
  Handle player = MakePlayer(2, Vec3(0, 0, 0));
  Step();
  ClearSpawn(player);
  Combat(player).TakeDamage(500.0f, 3, false, false);
  EXPECT_TRUE(Combat(player).m_dead);
  EXPECT_EQ(LogCount("Player 2 has been killed by player 3"), 1);
  // The first killer must stand, or a later hit on a dead player would take over the kill.
  Combat(player).Kill(1);
  EXPECT_EQ(Combat(player).m_killer, 3) << "a second death is ignored";
  Step();
  EXPECT_EQ(Object(player), nullptr) << "destroyed in answer to PlayerKilled";
}

// A dead player announces its death on every update until its object is
// gone; the match counts it once, and its kill record goes with that count:
// one for a killer, none without one, none outside a round in play.
TEST_F(CombatTest, DeathSendsTheKillRecordOnce)
{
  std::vector<MetricsData> records;
  m_engine->AddSystem(new MetricsProbe(records));
  Handle match = MakeObject({EComponent::ChipController, EComponent::RoundController});
  struct Case
  {
    int killer;
    bool inRound;
    int kills;
  };
  // A killer of -1 means nobody, as when a player leaves the arena.
  const Case cases[] = {{3, true, 1}, {-1, true, 0}, {3, false, 0}};
  for (const Case &c : cases)
  {
    auto *round = Component<RoundController>(match, EComponent::RoundController);
    ASSERT_NE(round, nullptr);
    // A round is started through the event, while the last case forces the state after a round
    // directly.
    if (c.inRound)
      m_space->GetHooks().Call(Events::SlotFinished, GameMode::FreeForAll);
    else
      round->m_state = RoundController::STATE_ROUND_OVER;
    // Cleared after the round is set up, so records sent by the setup are not counted.
    records.clear();
    Handle player = MakePlayer(2, Vec3(120.5f, -40.0f, 0.0f));
    Step();
    ClearSpawn(player);
    Combat(player).Kill(c.killer);
    // More than one step, so that a death announced again in a later update would show up as a
    // second record.
    Step(3);
    int kills = 0;
    for (const MetricsData &record : records)
      if (record.kind == MetricsData::KIND_KILL)
      {
        ++kills;
        // The record carries the killer's number, not that of player 2, who died.
        EXPECT_EQ(record.player, c.killer);
        EXPECT_EQ(record.a, 15);
      }
    EXPECT_EQ(kills, c.kills) << "killer " << c.killer << (c.inRound ? " in a round" : " after the round");
  }
}

TEST_F(CombatTest, LeavingTheArenaKills)
{
  struct Case
  {
    Vec3 at;
    bool dies;
  };
  // The bounds themselves still belong to the arena: 1000 in x and 500 in y survive, and one unit
  // more kills.
  const Case cases[] = {{{1000, 0, 0}, false}, {{-1000, 500, 0}, false}, {{1001, 0, 0}, true},
                        {{0, -501, 0}, true},   {{-1001, 0, 0}, true},    {{0, 501, 0}, true}};
  int number = 0;
  for (const Case &c : cases)
  {
    Handle player = MakePlayer(number++ % 4, c.at);
    // A single step, because the result is read from the player's own component, which must still
    // exist.
    Step();
    EXPECT_EQ(Combat(player).m_dead, c.dies) << c.at.x << "," << c.at.y;
    if (c.dies)
    {
      EXPECT_EQ(Combat(player).m_killer, -1);
    }
    Object(player)->Destroy();
    Step();
  }
}

TEST_F(CombatTest, WeaponsByKindAndNameWithTheHandOverDoubling)
{
  Handle player = MakePlayer(0, Vec3(0, 0, 0));
  EXPECT_EQ(Combat(player).GetWeapon()->m_damage, 20) << "the starting Pistol";
  struct Case
  {
    int kind;
    int damage;
    bool oneShot;
  };
  const Case cases[] = {{0, 20, true}, {1, 26, false}, {2, 36, true}, {3, 2, false}, {4, 300, true}};
  for (const Case &c : cases)
  {
    EXPECT_TRUE(Combat(player).GiveWeapon(c.kind)) << c.kind;
    EXPECT_EQ(Combat(player).GetWeapon()->m_damage, c.damage) << c.kind;
    EXPECT_EQ(Combat(player).GetWeapon()->m_oneShot, c.oneShot) << c.kind;
  }
  Weapon *kept = Combat(player).GetWeapon();
  for (int kind : {-1, 5, 99})
    EXPECT_FALSE(Combat(player).GiveWeapon(kind)) << kind;
  // Transform and CombatController are real components but not weapons, so a known name alone is
  // not enough.
  for (const char *name : {"Nope", "Transform", "CombatController", ""})
    EXPECT_FALSE(Combat(player).GiveWeapon(name)) << name;
  EXPECT_EQ(Combat(player).GetWeapon(), kept) << "the old weapon stays";
  // Three refused kinds and four refused names, each logging the message, make at least 7.
  EXPECT_GE(LogCount("the player keeps its weapon"), 7);

  Combat(player).GiveExplosiveBullets();
  Combat(player).GiveWeapon("Shotgun");
  EXPECT_TRUE(Combat(player).GetWeapon()->m_explosive) << "the explosive flag is carried over";
  Combat(player).GiveDoubleDamage();
  Combat(player).GiveDoubleDamage();
  // One doubling takes 36 to 72, and a second would have given 144.
  EXPECT_EQ(Combat(player).GetWeapon()->m_damage, 72) << "once per life";
}

TEST_F(CombatTest, CurrentHealthFromLua)
{
  Handle player = MakePlayer(0, Vec3(0, 0, 0));
  SetHandle("player", player);
  EXPECT_EQ(Eval("engine.GetSpace('test'):GetObject(player):GetComponent(ComponentDB.PlayerController):CurrentHealth()"),
            "50");
  // The fraction is cut off, not rounded: 12.9 reads as 12.
  Combat(player).m_hitPoints = 12.9f;
  EXPECT_EQ(Eval("engine.GetSpace('test'):GetObject(player):GetComponent(ComponentDB.PlayerController):CurrentHealth()"),
            "12");
}

TEST_F(CombatTest, ProjectilesHurtThroughTheShieldButNeverTheirShooter)
{
  Handle hitModel = MakeObject({});
  // The hit effect is found by this name, so the archetype must exist before the first shot for
  // the effects to be counted.
  DefineArchetype("hit", hitModel);
  Step();
  Handle player = MakePlayer(1, Vec3(0, 0, 0));
  Step();
  ClearSpawn(player);
  struct Case
  {
    int damage, owner;
    float shieldsAfter;
  };
  // The cases build on one another because the shields are not reset. The first shot takes 150 to
  // 130, the player's own shot and the negative damage leave it there, and the last one spends 130
  // on the shields and passes 70 on to the 50 hit points.
  const Case cases[] = {{20, 2, 130}, {20, 1, 130}, {-5, 3, 130}, {200, 0, 0}};
  for (const Case &c : cases)
  {
    Handle shot = MakeObject({EComponent::Bullet_Default}, Vec3(0, 0, 0));
    auto *bullet = Component<Bullet_Default>(shot, EComponent::Bullet_Default);
    ASSERT_NE(bullet, nullptr);
    bullet->m_damage = c.damage;
    bullet->m_ownerPlayer = c.owner;
    // Effects from earlier cases may still be around, so the check is for one more than before,
    // not for a fixed number.
    int hits = CountOf("hit");
    Combat(player).OnHit(Object(player), Object(shot));
    EXPECT_FLOAT_EQ(Combat(player).m_shields, c.shieldsAfter) << c.damage << " from " << c.owner;
    EXPECT_EQ(CountOf("hit"), hits + 1) << "a hit effect in every case";
    Object(shot)->Destroy();
  }
  EXPECT_FLOAT_EQ(Combat(player).m_hitPoints, 0.0f) << "70 through the broken shield";
  EXPECT_EQ(Combat(player).m_killer, 0);
}
