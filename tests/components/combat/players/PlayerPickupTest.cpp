/*
 * Checks what touching a pickup does to a player's weapon, shields, damage and coins, and that a
 * damaging area hurts its own owner. SetUp writes the archetypes as text; a test then spawns one
 * and calls its OnCollision by hand, so no physical contact is involved. A power-up in effect is
 * held in the controller's m_powerUp, and the timed tests step the space to see when that becomes
 * null.
 */
#include "components/combat/CombatKit.h"
#include "components/combat/players/PlayerFixture.h"

#include "components/combat/hazards/AOEDamage.h"
#include "components/combat/pickups/PowerUp.h"
#include "components/combat/pickups/PowerupPickup.h"
#include "components/combat/weapons/Shotgun.h"
#include "components/combat/pickups/WeaponPickup.h"
#include "modules/functionbinding/Function.h"

#include <utility>
#include <vector>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  class PlayerPickups : public PlayerTest
  {
  protected:
    void SetUp() override
    {
      PlayerTest::SetUp();
      DefineArchetype("Shotgun", ObjectText("Shotgun", {Collider("BoxCollider", 20.0f),
                                                        Block("WeaponPickup", Line("weaponNum", "int", "1"))}));
      // As the tests below show, 0 raises the shields, 1 doubles the damage, 2 pays coins and 3
      // makes the weapon explosive.
      for (int kind = 0; kind < 4; ++kind)
      {
        std::string name = "Power" + std::to_string(kind);
        DefineArchetype(name, ObjectText(name, {Collider("BoxCollider", 20.0f),
                                               Block("PowerupPickup", Line("powerNum", "int", std::to_string(kind)))}));
      }
      // With shrinking off the pool stays as it is, and its 600 damage per second makes one
      // frame's share easy to measure.
      DefineArchetype("Pool", ObjectText("Pool", {Collider("CircleCollider", 30.0f),
                                                  Block("AOEDamage", Line("m_damagePerSecond", "float", "600") +
                                                                         Line("m_shrinks", "bool", "false"))}));
      m_player = MakePlayer(0, Vec3(0, 0, 0));
      // The area test measures lost shields, which the invulnerability after a spawn would
      // prevent.
      ClearSpawn(m_player);
    }
    void Touch(const char *pickup)
    {
      // Spawned far from the player at the origin, so that the hand-made collision is the only
      // one.
      Handle made = Spawn(pickup, Vec3(300, 300, 0));
      if (auto *weapon = Component<WeaponPickup>(made, EComponent::WeaponPickup))
        weapon->OnCollision(m_player, nullptr);
      else if (auto *power = Component<PowerupPickup>(made, EComponent::PowerupPickup))
        power->OnCollision(m_player, nullptr);
      // The touched pickup is marked dead but can still be reached through its handle, because no
      // frame has run since.
      EXPECT_FALSE(Object(made)->m_alive) << pickup;
    }
    Handle m_player;
  };
}

TEST_F(PlayerPickups, WeaponPickupHandsOverADoubledWeapon)
{
  int pistol = Combat(m_player).GetWeapon()->m_damage;
  Touch("Shotgun");
  // Asked for again after the touch, as the pickup puts another weapon object in place. The cast
  // checks its actual type.
  Weapon *weapon = Combat(m_player).GetWeapon();
  ASSERT_NE(dynamic_cast<Shotgun *>(weapon), nullptr);
  EXPECT_NE(weapon->m_damage, pistol);
}

TEST_F(PlayerPickups, WeaponPickupOutsideTheTableKeepsTheWeapon)
{
  Weapon *before = Combat(m_player).GetWeapon();
  Handle made = Spawn("Shotgun", Vec3(300, 300, 0));
  // With the table empty, the archetype's weaponNum of 1 lies outside it. Comparing pointers then
  // shows that the very same weapon is kept.
  Component<WeaponPickup>(made, EComponent::WeaponPickup)->m_weaponType.clear();
  Component<WeaponPickup>(made, EComponent::WeaponPickup)->OnCollision(m_player, nullptr);
  EXPECT_EQ(Combat(m_player).GetWeapon(), before);
}

TEST_F(PlayerPickups, ShieldLiftsShieldsPastTheirMaximumAndStaysHeld)
{
  float shields = Combat(m_player).m_shields;
  Touch("Power0");
  EXPECT_FLOAT_EQ(Combat(m_player).m_shields, shields + 200.0f);
  ASSERT_NE(Controller(m_player)->m_powerUp, nullptr);
  StepSeconds(1.0f);
  EXPECT_NE(Controller(m_player)->m_powerUp, nullptr);
}

TEST_F(PlayerPickups, DamageBoostDoublesOncePerLifeAndIsHeldFiveSeconds)
{
  int damage = Combat(m_player).GetWeapon()->m_damage;
  Touch("Power1");
  EXPECT_EQ(Combat(m_player).GetWeapon()->m_damage, damage * 2);
  Touch("Power1");  // replaces the first without undoing it
  EXPECT_EQ(Combat(m_player).GetWeapon()->m_damage, damage * 2);
  // The two waits bracket the five seconds: still held after 4.9, gone after 5.1. No frame runs
  // between the two touches, so both would count from the same moment.
  StepSeconds(4.9f);
  EXPECT_NE(Controller(m_player)->m_powerUp, nullptr);
  StepSeconds(0.2f);
  EXPECT_EQ(Controller(m_player)->m_powerUp, nullptr);
}

TEST_F(PlayerPickups, ExplosiveArmsTheWeaponAndIsSpent)
{
  Touch("Power3");
  EXPECT_TRUE(Combat(m_player).GetWeapon()->m_explosive);
  Step(2);
  EXPECT_EQ(Controller(m_player)->m_powerUp, nullptr);
}

TEST_F(PlayerPickups, AreaHurtsItsOwnerToo)
{
  Handle pool = Spawn("Pool", Vec3(500, 500, 0));
  // Makes the touching player, number 0, the owner of the pool.
  Object(pool)->GetHooks().Call(Events::SetPlayerOwner, 0);
  float before = Combat(m_player).m_shields;
  Component<AOEDamage>(pool, EComponent::AOEDamage)->OnCollision(m_player, nullptr);
  // One collision call takes one frame's share: 600 * 0.0167 = 10.02 shields.
  EXPECT_NEAR(Combat(m_player).m_shields, before - 600.0f * 0.0167f, 1e-3f);
  EXPECT_EQ(Component<AOEDamage>(pool, EComponent::AOEDamage)->m_ownerPlayer, 0);
}

namespace
{
  // The hook is bound to a plain function, which has no fixture to write to, so the payments are
  // collected at file level.
  std::vector<std::pair<int, int>> s_paid;
  void RecordCoins(int player, int amount) { s_paid.push_back({player, amount}); }
}

// A coin pickup pays its holder 100 to 125 coins through "GivePlayerCoins",
// each amount about as often as the others.
TEST_F(PlayerPickups, CoinPaysOneHundredToOneHundredTwentyFive)
{
  // The list outlives a test, and leftovers from an earlier run would spoil the count.
  s_paid.clear();
  Space()->GetHooks().Connect(Events::GivePlayerCoins, Object(m_player)->GetComponentHandle(EComponent::Transform),
                              BindFunction<&RecordCoins>());
  // Twenty draws on average for each of the 26 amounts. With even odds, a given amount stays out
  // of all 520 about once in a billion runs.
  const int draws = 520;
  for (int i = 0; i < draws; ++i)
    Touch("Power2");
  ASSERT_EQ(static_cast<int>(s_paid.size()), draws);
  int seen[26] = {};
  for (const auto &[player, amount] : s_paid)
  {
    EXPECT_EQ(player, 0);
    // These two must stop the test and not just report, because the amount becomes an index: 100
    // goes to slot 0 and 125 to slot 25, the last.
    ASSERT_GE(amount, 100);
    ASSERT_LE(amount, 125);
    ++seen[amount - 100];
  }
  for (int count : seen)
    EXPECT_GT(count, 0) << "each amount turns up in " << draws << " draws";
}
