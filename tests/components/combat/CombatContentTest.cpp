#include "components/combat/CombatKit.h"

#include "components/combat/PowerupPickup.h"
#include "components/combat/WeaponPickup.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  using ShippedCombatContent = DrawnCombatTest;
}

// The shipped archetypes the combat components make or are made from read
// cleanly and carry the component they are made for.
TEST_F(ShippedCombatContent, ArchetypesReadWithTheirComponents)
{
  struct Case
  {
    const char *archetype;
    EComponent component;
  };
  const Case cases[] = {
      {"explosion", EComponent::Explosion},          {"miniExplosion", EComponent::Explosion},
      {"acid_splash", EComponent::AOEDamage},        {"Asteroid", EComponent::Asteroid},
      {"red_circle_warning", EComponent::Pulser},    {"Grinder", EComponent::Grinder},
      {"GrinderBig", EComponent::Grinder},           {"KillBox", EComponent::Grinder},
      {"KillBoxBig", EComponent::GiantKillBox},      {"Pinwheel", EComponent::Pinwheel},
      {"ElevatorPlat", EComponent::ElevatorPlat},    {"Saucer", EComponent::Saucer},
      {"SaucerMissile", EComponent::SaucerMissile},  {"fire_effect1", EComponent::BasicParticleSystem},
      {"coin_rain", EComponent::FollowTarget},       {"jugg_effect", EComponent::BasicParticleSystem},
      {"background_pan", EComponent::BackgroundPan}, {"AutoPickup", EComponent::WeaponPickup},
      {"CoinPickup", EComponent::PowerupPickup},
  };
  ClearLog();
  for (const Case &c : cases)
  {
    Handle object = Spawn(c.archetype, Vec3(0, 0, 50));
    ASSERT_NE(Object(object), nullptr) << c.archetype;
    EXPECT_TRUE(Object(object)->HasComponentOfType(c.component)) << c.archetype;
  }
  EXPECT_EQ(LogCount("cannot be made"), 0) << Log();
  EXPECT_EQ(LogCount("Cannot"), 0) << Log();
}

TEST_F(ShippedCombatContent, PickupsGiveWhatTheyShow)
{
  struct WeaponCase
  {
    const char *archetype;
    EWeapons kind;
  };
  const WeaponCase weapons[] = {
      {"AutoPickup", EWeapons::Automatic}, {"ShotgunPickup", EWeapons::Shotgun}, {"MissilePickup", EWeapons::Missile}};
  for (const WeaponCase &c : weapons)
    EXPECT_EQ(Component<WeaponPickup>(Spawn(c.archetype, Vec3()), EComponent::WeaponPickup)->weaponID, c.kind)
        << c.archetype;
  struct PowerCase
  {
    const char *archetype;
    int kind;
  };
  const PowerCase powers[] = {{"PowerUpPickup_Shield", 0},
                              {"PowerUpPickup_Damage", 1},
                              {"CoinPickup", 2},
                              {"PowerUpPickup_Explosive", 3}};
  for (const PowerCase &c : powers)
    EXPECT_EQ(Component<PowerupPickup>(Spawn(c.archetype, Vec3()), EComponent::PowerupPickup)->m_kind, c.kind)
        << c.archetype;
}
