/*
 * Runs RegisterMetaTypes and compares what it adds to the registration log with a fixed list of
 * names, in order. The log is shared by the whole program and grows with each run, so a helper
 * cuts out the part added by one call. A second test looks at the text hooks two of the registered
 * types carry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/meta/TypeRegistry.h"
#include "modules/metatypes/RegisterMetaTypes.h"

namespace Framework
{
  namespace
  {
    // Every reflected type, in the order the registration table gives them.
    const char *const s_table[] = {
        "int", "unsignedint", "void*", "constchar*", "float", "bool", "std::vector<int>", "std::string", "Handle",
        "Generic", "Generic*", "Member", "Member*", "Vec2", "Vec3", "Vec4", "LightColor", "LightVec3", "GameComponent",
        "GameComponent*", "GameObject", "GameObject*", "Archetype", "GameSpace", "GameSpace*", "Transform",
        "CombatController", "PlayerController", "Bullet_Default", "ElevatorPlat", "Level1_Logic", "Level1_Lighting",
        "GiantKillBox", "Grinder", "Pinwheel", "Saucer", "SaucerMissile", "Explosion", "WarningText", "BackgroundPan",
        "WeaponPickup", "PowerupPickup", "Cheats", "AimingArrow", "DashEffect", "JuggernautEffect", "Asteroid",
        "SlotController", "BonusSlotManager", "PersonalSlotController", "CoinBall", "ChipController",
        "RoundController", "RoundText", "RoundResults", "LobbyController", "JoinText", "TutorialText",
        "LightPatternController", "PersonalSlotSpawner", "FollowTarget", "Pistol", "Shotgun", "Automatic", "Missile",
        "WLaser", "DamageBoost", "Shield", "Coin", "Explosive", "BoxCollider", "CircleCollider", "GamePad", "Sprite",
        "PointLight", "SpriteLight", "AniSprite", "SpineSprite", "SpineLight", "ParticleSystem",
        "ParticleOptionShort<float>", "ParticleOption<float>", "ParticleOption<Vec3>", "ParticleOption<Vec4>",
        "ParticleCircleEmitter", "ParticleBoxEmitter", "BasicParticleSystem::BPSPos", "BPartSys::BPSScaling",
        "BPartSys::BPSRotation", "BPartSys::BPSLife", "BPartSys::BPSFade", "BPartSys::BPSVelocity",
        "BPartSys::BPSSystem", "BasicParticleSystem", "Camera", "SoundEmitter", "SoundPlayer", "LuaComponent",
        "LuaComponent*", "SlotMachine", "AOEDamage", "ImpactEffect", "Tester", "BlockLights::LightSettings",
        "BlockLights", "Pulser", "BonusSlotController", "AntTweak::TBar", "AntTweak::TBar*", "GamePadInput",
        "GamePadInput*", "EGenerics", "EWeapons", "EPowerUps", "EComponent",
    };

    // Returns the names logged by a single RegisterMetaTypes call. Starting at the earlier size
    // leaves out what previous tests or calls logged; a second run thus gives a full list again,
    // not an empty one.
    std::vector<std::string> Registered()
    {
      const std::size_t before = TypeRegistry::Registrations().size();
      RegisterMetaTypes();
      std::vector<std::string> names;
      const auto &log = TypeRegistry::Registrations();
      for (std::size_t i = before; i < log.size(); ++i)
        names.push_back(log[i]->NameString());
      return names;
    }
  }

  // Whole vectors are compared, so a missing, doubled or moved type fails. A new type has to be
  // added to the list at its place in the order, and the count raised with it.
  TEST(RegistrationTable, RegistersEveryTypeOnceInTheTablesOrder)
  {
    std::vector<std::string> expected(std::begin(s_table), std::end(s_table));
    ASSERT_EQ(expected.size(), 115u);
    // The first registration and a later one (each engine registers again).
    EXPECT_EQ(Registered(), expected);
    EXPECT_EQ(Registered(), expected);
  }

  // Makes its own registration call, so it does not depend on the other test having run first. The
  // hooks are checked for presence, not for what they write.
  TEST(RegistrationTable, TextHooksOfHandleAndArchetype)
  {
    RegisterMetaTypes();
    const TypeInfo *handle = TypeRegistry::FindType("Handle");
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(handle->GetSerializeHook(), nullptr);
    // Reading a handle falls back to the default reader.
    EXPECT_EQ(handle->GetDeserializeHook(), nullptr);
    const TypeInfo *archetype = TypeRegistry::FindType("Archetype");
    ASSERT_NE(archetype, nullptr);
    EXPECT_NE(archetype->GetSerializeHook(), nullptr);
    EXPECT_NE(archetype->GetDeserializeHook(), nullptr);
    // Zero although the type has its own text hooks: the tweak code is set independently of them.
    EXPECT_EQ(archetype->TweakType(), 0);
  }
}
