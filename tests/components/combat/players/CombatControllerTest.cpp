#include "components/combat/players/PlayerFixture.h"

#include "components/combat/players/CombatController.h"
#include "components/combat/weapons/Weapon.h"
#include "components/combat/weapons/WeaponTable.h"
#include "components/combat/weapons/Bullet_Default.h"
#include "engine/core/ISystem.h"
#include "engine/core/Message.h"
#include "systems/metrics/MetricsData.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  class CombatTest : public PlayerTest
  {
  };

  // Keeps every statistics record the engine broadcasts.
  class MetricsProbe : public ISystem
  {
  public:
    explicit MetricsProbe(std::vector<MetricsData> &records) : m_records(records) {}
    void Update(float) override {}
    void ReceiveMessage(Message *message) override
    {
      if (message && message->m_id == MSG_METRICS && static_cast<MetricsMessage *>(message)->m_data)
        m_records.push_back(*static_cast<MetricsMessage *>(message)->m_data);
    }
    std::string GetName() override { return "MetricsProbe"; }
    std::vector<MetricsData> &m_records;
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
  EXPECT_FLOAT_EQ(Combat(player).m_shields, 150.0f) << "spawn invulnerable";
  StepSeconds(1.6f);
  EXPECT_FALSE(Combat(player).m_spawnInvulnerable);
  m_space->GetHooks().Call(Events::DealDamageToPlayer, 30.0f, 2);
  EXPECT_FLOAT_EQ(Combat(player).m_shields, 150.0f) << "another player's number";
  m_space->GetHooks().Call(Events::DealDamageToPlayer, 30.0f, 1);
  EXPECT_FLOAT_EQ(Combat(player).m_shields, 120.0f);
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
  StepSeconds(0.3f);
  EXPECT_FLOAT_EQ(Combat(player).m_shields, 150.0f);
  EXPECT_FALSE(Combat(player).m_shieldDamaged) << "recharged";
  EXPECT_GT(Combat(player).m_glowTimer, 5.0f) << "the full glow after a recharge";
}

// A shield power-up can leave the shields above their maximum; the recharge
// must still end there (and keep the extra) instead of waiting forever.
TEST_F(CombatTest, ShieldsAboveTheMaximumStillFinishTheRecharge)
{
  Handle player = MakePlayer(1, Vec3(0, 0, 0));
  Step();
  ClearSpawn(player);
  Combat(player).TakeDamage(20.0f, 2, false, false);
  Combat(player).m_shields = 350.0f;
  StepSeconds(1.2f);
  EXPECT_FALSE(Combat(player).m_shieldDamaged);
  EXPECT_FLOAT_EQ(Combat(player).m_shields, 350.0f);
  Vec4 color = CombatController::LerpColor3(CombatController::s_emptyColor, CombatController::s_halfColor,
                                            CombatController::s_fullColor, 1.0f);
  EXPECT_FLOAT_EQ(color.y, CombatController::s_fullColor.y);
}

TEST_F(CombatTest, DeathSendsItsEventsOnceAndRemovesThePlayer)
{
  Handle player = MakePlayer(2, Vec3(0, 0, 0));
  Step();
  ClearSpawn(player);
  Combat(player).TakeDamage(500.0f, 3, false, false);
  EXPECT_TRUE(Combat(player).m_dead);
  EXPECT_EQ(LogCount("Player 2 has been killed by player 3"), 1);
  Combat(player).Kill(1);
  EXPECT_EQ(Combat(player).m_killer, 3) << "a second death is ignored";
  Step();
  EXPECT_EQ(Object(player), nullptr) << "destroyed in answer to PlayerKilled";
}

// The statistics count a death from a record of its own: the player who died,
// where, once per death, beside the killer's kill.
TEST_F(CombatTest, DeathSendsOneDeathRecordBesideTheKill)
{
  std::vector<MetricsData> records;
  m_engine->AddSystem(new MetricsProbe(records));
  struct Case
  {
    int player, killer;
    Vec3 at;
  };
  const Case cases[] = {{2, 3, Vec3(120.5f, -40.0f, 0.0f)}, {0, -1, Vec3(-300.0f, 75.9f, 0.0f)}};
  for (const Case &c : cases)
  {
    records.clear();
    Handle player = MakePlayer(c.player, c.at);
    Step();
    ClearSpawn(player);
    SetPosition(player, c.at);
    Combat(player).Kill(c.killer);
    Step(3);
    int deaths = 0, kills = 0;
    for (const MetricsData &record : records)
    {
      if (record.kind == MetricsData::KIND_DEATH)
      {
        ++deaths;
        EXPECT_EQ(record.player, c.player);
        EXPECT_EQ(record.c, static_cast<int>(c.at.x));
        EXPECT_EQ(record.d, static_cast<int>(c.at.y));
      }
      if (record.kind == MetricsData::KIND_KILL)
      {
        ++kills;
        EXPECT_EQ(record.player, c.killer);
      }
    }
    EXPECT_EQ(deaths, 1) << "player " << c.player;
    EXPECT_EQ(kills, 1) << "player " << c.player;
  }
}

TEST_F(CombatTest, LeavingTheArenaKills)
{
  struct Case
  {
    Vec3 at;
    bool dies;
  };
  const Case cases[] = {{{1000, 0, 0}, false}, {{-1000, 500, 0}, false}, {{1001, 0, 0}, true},
                        {{0, -501, 0}, true},   {{-1001, 0, 0}, true},    {{0, 501, 0}, true}};
  int number = 0;
  for (const Case &c : cases)
  {
    Handle player = MakePlayer(number++ % 4, c.at);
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
  for (const char *name : {"Nope", "Transform", "CombatController", ""})
    EXPECT_FALSE(Combat(player).GiveWeapon(name)) << name;
  EXPECT_EQ(Combat(player).GetWeapon(), kept) << "the old weapon stays";
  EXPECT_GE(LogCount("the player keeps its weapon"), 7);

  Combat(player).GiveExplosiveBullets();
  Combat(player).GiveWeapon("Shotgun");
  EXPECT_TRUE(Combat(player).GetWeapon()->m_explosive) << "the explosive flag is carried over";
  Combat(player).GiveDoubleDamage();
  Combat(player).GiveDoubleDamage();
  EXPECT_EQ(Combat(player).GetWeapon()->m_damage, 72) << "once per life";
}

TEST_F(CombatTest, CurrentHealthFromLua)
{
  Handle player = MakePlayer(0, Vec3(0, 0, 0));
  SetHandle("player", player);
  EXPECT_EQ(Eval("engine.GetSpace('test'):GetObject(player):GetComponent(ComponentDB.PlayerController):CurrentHealth()"),
            "50");
  Combat(player).m_hitPoints = 12.9f;
  EXPECT_EQ(Eval("engine.GetSpace('test'):GetObject(player):GetComponent(ComponentDB.PlayerController):CurrentHealth()"),
            "12");
}

TEST_F(CombatTest, ProjectilesHurtThroughTheShieldButNeverTheirShooter)
{
  Handle hitModel = MakeObject({});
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
  const Case cases[] = {{20, 2, 130}, {20, 1, 130}, {-5, 3, 130}, {200, 0, 0}};
  for (const Case &c : cases)
  {
    Handle shot = MakeObject({EComponent::Bullet_Default}, Vec3(0, 0, 0));
    auto *bullet = Component<Bullet_Default>(shot, EComponent::Bullet_Default);
    ASSERT_NE(bullet, nullptr);
    bullet->m_damage = c.damage;
    bullet->m_ownerPlayer = c.owner;
    int hits = CountOf("hit");
    Combat(player).OnHit(Object(player), Object(shot));
    EXPECT_FLOAT_EQ(Combat(player).m_shields, c.shieldsAfter) << c.damage << " from " << c.owner;
    EXPECT_EQ(CountOf("hit"), hits + 1) << "a hit effect in every case";
    Object(shot)->Destroy();
  }
  EXPECT_FLOAT_EQ(Combat(player).m_hitPoints, 0.0f) << "70 through the broken shield";
  EXPECT_EQ(Combat(player).m_killer, 0);
}
