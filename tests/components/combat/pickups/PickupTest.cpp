/*
 * Checks weapon and power-up pickups from the number in their archetype to the end of their life.
 * The static mapping functions are tested directly, while falling, collision groups, expiry and
 * bounds are seen by spawning a pickup and stepping the space. The power-up effects at the end are
 * plain objects outside any space, so the tests own them and call Update by hand.
 */
#include "components/combat/CombatKit.h"

#include "components/combat/pickups/PowerUp.h"
#include "components/combat/pickups/PowerupPickup.h"
#include "components/combat/pickups/WeaponPickup.h"
#include "components/physics/RigidBody.h"

#include <cmath>
#include <memory>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  class Pickups : public CombatTest
  {
  protected:
    void SetUp() override
    {
      CombatTest::SetUp();
      Define("ShotgunPickup", {Collider("BoxCollider", 20.0f, "NonCollide"),
                               Block("WeaponPickup", Line("weaponNum", "int", "1"))});
      Define("CoinPickup", {Collider("CircleCollider", 10.0f, "NonCollide"),
                            Block("PowerupPickup", Line("powerNum", "int", "2"))});
      Define("ShieldPickup", {Collider("BoxCollider", 20.0f, "NonCollide"),
                              Block("PowerupPickup", Line("powerNum", "int", "0"))});
      // A bare static box with no hazard component, so a pickup's reaction to it cannot depend on
      // one.
      Define("KillBox", {Collider("BoxCollider", 40.0f, "", "Static")});
    }
    std::string Group(Handle object, EComponent type)
    {
      RigidBody *body = Component<RigidBody>(object, type);
      return body ? body->GetCollisionGroup() : "";
    }
  };
}

TEST_F(Pickups, WeaponKindComesFromTheNumberOrTheType)
{
  struct Case
  {
    EWeapons id;
    int num;
    EWeapons kind;
  };
  // A number from 1 to 4 wins over the type, so Pistol with 3 becomes WLaser. With 0 or 9 the type
  // decides, and if that is NoWeapon the result is Pistol.
  const Case cases[] = {{EWeapons::NoWeapon, 1, EWeapons::Shotgun},   {EWeapons::NoWeapon, 2, EWeapons::Automatic},
                        {EWeapons::Pistol, 3, EWeapons::WLaser},      {EWeapons::NoWeapon, 4, EWeapons::Missile},
                        {EWeapons::Automatic, 0, EWeapons::Automatic}, {EWeapons::NoWeapon, 0, EWeapons::Pistol},
                        {EWeapons::Missile, 9, EWeapons::Missile}};
  for (const Case &c : cases)
    EXPECT_EQ(WeaponPickup::KindFor(c.id, c.num), c.kind) << c.num;
  EXPECT_STREQ(WeaponPickup::WeaponTypeName(EWeapons::Shotgun), "Shotgun");
  EXPECT_EQ(WeaponPickup::WeaponTypeName(EWeapons::NoWeapon), nullptr);
  EXPECT_EQ(WeaponPickup::WeaponTypeName(static_cast<EWeapons>(17)), nullptr);
}

TEST_F(Pickups, PowerKindIsTheNumberOrACoin)
{
  // Numbers 0 to 3 stand for themselves. Anything else, negative numbers included, falls back to
  // 2, the coin.
  const int given[] = {0, 1, 2, 3, 4, 5, -1, 99};
  const int kinds[] = {0, 1, 2, 3, 2, 2, 2, 2};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(PowerupPickup::KindFor(given[i]), kinds[i]) << given[i];
}

TEST_F(Pickups, PickupDropsInThenCollides)
{
  Handle pickup = Spawn("ShotgunPickup", Vec3(0, 0, 10));
  for (int i = 0; i < 5; ++i)
  {
    Step();
    EXPECT_NE(Group(pickup, EComponent::BoxCollider), "Collide") << i;
  }
  // The floor is reached by the fifth frame, but the loop shows that the group is not yet Collide
  // in that frame. It changes in the sixth.
  EXPECT_NEAR(Position(pickup).z, 0.0f, 1e-5f);
  Step();
  EXPECT_EQ(Group(pickup, EComponent::BoxCollider), "Collide");
  EXPECT_EQ(Component<WeaponPickup>(pickup, EComponent::WeaponPickup)->weaponID, EWeapons::Shotgun);
}

TEST_F(Pickups, CoinDriftsAndCollidesAsAnItem)
{
  Handle coin = Spawn("CoinPickup", Vec3(0, 0, 0));
  Step(2);
  // A coin ends up in the Item group, where the weapon pickup above ends up in Collide.
  EXPECT_EQ(Group(coin, EComponent::CircleCollider), "Item");
  Vec3 v = Component<RigidBody>(coin, EComponent::CircleCollider)->GetVelocity();
  // Only the limits are checked, 500 on each axis with half a unit of slack, because the drift
  // itself has no fixed value here.
  EXPECT_LE(std::fabs(v.x), 500.5f);
  EXPECT_LE(std::fabs(v.y), 500.5f);
  EXPECT_EQ(Component<PowerupPickup>(coin, EComponent::PowerupPickup)->m_kind, 2);
}

TEST_F(Pickups, PickupsExpireAndGoOnDestroyPickups)
{
  Handle a = Spawn("ShotgunPickup", Vec3(0, 0, 0));
  Handle b = Spawn("ShieldPickup", Vec3(100, 0, 0));
  // The two waits enclose a lifetime of 5 seconds: both pickups are there at 4.9 and gone at about
  // 5.05.
  StepSeconds(4.9f);
  EXPECT_NE(Object(a), nullptr);
  EXPECT_NE(Object(b), nullptr);
  StepSeconds(0.15f);
  EXPECT_EQ(Object(a), nullptr);
  EXPECT_EQ(Object(b), nullptr);
  // Fresh pickups, one step old when the event comes, so expiry cannot be what removes them.
  Handle c = Spawn("ShieldPickup", Vec3(0, 0, 0));
  Handle d = Spawn("ShotgunPickup", Vec3(0, 100, 0));
  Step();
  Space()->GetHooks().Call(Events::DestroyPickups);
  Step();
  EXPECT_EQ(Object(c), nullptr);
  EXPECT_EQ(Object(d), nullptr);
}

TEST_F(Pickups, PickupsLeaveTheArena)
{
  // One unit past 700 in y is outside, while 999 in x and -699 in y are still inside.
  Handle out = Spawn("ShieldPickup", Vec3(0, 701, 0));
  Handle in = Spawn("ShieldPickup", Vec3(999, -699, 0));
  Step();
  EXPECT_EQ(Object(out), nullptr);
  EXPECT_NE(Object(in), nullptr);
}

TEST_F(Pickups, HazardsEatWeaponPickups)
{
  Handle killBox = Spawn("KillBox", Vec3(500, 500, 0));
  Handle pickup = Spawn("ShotgunPickup", Vec3(0, 0, 0));
  Handle power = Spawn("ShieldPickup", Vec3(0, 0, 0));
  // The handlers are called directly, since the box stands far from both pickups. The same
  // collision removes the weapon pickup and leaves the power-up.
  Component<WeaponPickup>(pickup, EComponent::WeaponPickup)->OnCollision(killBox, nullptr);
  Component<PowerupPickup>(power, EComponent::PowerupPickup)->OnCollision(killBox, nullptr);
  Step();
  EXPECT_EQ(Object(pickup), nullptr);
  EXPECT_NE(Object(power), nullptr);
}

TEST_F(Pickups, PowerUpsAreMadeByTypeNameExceptMiniMe)
{
  for (int kind = 0; kind < 4; ++kind)
  {
    std::unique_ptr<PowerUp> made(PowerUps::Create(kind));
    ASSERT_NE(made, nullptr) << kind;
    EXPECT_TRUE(made->m_active);
  }
  EXPECT_STREQ(PowerUps::TypeName(1), "DamageBoost");
  // Cleared so that the count below covers the refused kind 4 alone.
  ClearLog();
  EXPECT_EQ(PowerUps::Create(4), nullptr);
  EXPECT_EQ(LogCount("MiniMe"), 1);
  EXPECT_EQ(PowerUps::Create(7), nullptr);
}

TEST_F(Pickups, PowerUpsStayHeldAsLongAsTheirKindSays)
{
  std::unique_ptr<PowerUp> boost(PowerUps::Create(1));
  std::unique_ptr<PowerUp> shield(PowerUps::Create(0));
  std::unique_ptr<PowerUp> explosive(PowerUps::Create(3));
  // Applying to null is enough to use up the charge, and the updates that follow then find it
  // inactive.
  explosive->Apply(nullptr);
  // 295 steps stay just short of the boost's 5 seconds, and the ten further steps below carry it
  // past them.
  for (int i = 0; i < 295; ++i)
  {
    boost->Update(Dt());
    shield->Update(Dt());
    explosive->Update(Dt());
  }
  EXPECT_TRUE(boost->m_active);  // 5 s at the fixed step
  EXPECT_TRUE(shield->m_active);
  EXPECT_FALSE(explosive->m_active);  // its one charge is spent on applying
  for (int i = 0; i < 10; ++i)
    boost->Update(Dt());
  EXPECT_FALSE(boost->m_active);
}
