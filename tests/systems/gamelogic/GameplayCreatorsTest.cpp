#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "modules/meta/Enums.h"
#include "modules/meta/TypeInfo.h"
#include "systems/gamelogic/GameLogic.h"

namespace Framework
{
  // The game logic's creators, each in the slot of its component type and
  // naming the record of its own class, for exactly the gameplay types.
  TEST(GameplayCreators, EachGameplayTypeHasItsCreatorInItsOwnSlot)
  {
    const std::set<std::string> gameplay = {
        "Tester", "LuaComponent", "GamePad", "PlayerController", "Bullet_Default", "ElevatorPlat", "Level1_Logic",
        "Level1_Lighting", "SoundEmitter", "GiantKillBox", "Saucer", "SaucerMissile", "Grinder", "Pinwheel",
        "Explosion", "WeaponPickup", "WarningText", "BackgroundPan", "Cheats", "SlotMachine", "AimingArrow",
        "DashEffect", "JuggernautEffect", "Asteroid", "PowerupPickup", "SlotController", "BonusSlotManager",
        "PersonalSlotController", "BlockLights", "CoinBall", "ImpactEffect", "AOEDamage", "ChipController",
        "RoundController", "LobbyController", "RoundText", "RoundResults", "Pulser", "JoinText", "TutorialText",
        "SpineLight", "LightPatternController", "PersonalSlotSpawner", "BonusSlotController", "FollowTarget"};
    ASSERT_EQ(gameplay.size(), 45u);
    // An engine registers the types; a factory of its own then takes only
    // the game logic's creators.
    auto *engine = new Engine();
    auto *factory = new Factory();
    auto *logic = new GameLogic();
    logic->RegisterComponents();
    int registered = 0;
    for (int slot = 0; slot < Factory::s_componentTypes; ++slot)
    {
      const char *literal = ComponentEnum().GetLiteral(slot);
      const ComponentCreator *creator = factory->m_creators[slot];
      if (!gameplay.count(literal))
      {
        EXPECT_EQ(creator, nullptr) << literal;
        continue;
      }
      ++registered;
      ASSERT_NE(creator, nullptr) << literal;
      EXPECT_EQ(creator->m_type, slot) << literal;
      ASSERT_NE(factory->m_types[slot], nullptr) << literal;
      EXPECT_EQ(factory->m_types[slot]->NameString(), literal);
      EXPECT_GT(creator->m_objectSize, 0u) << literal;
      // The creator makes a component of its slot's type and record.
      GameComponent *made = factory->m_creators[slot]->New();
      EXPECT_EQ(static_cast<int>(made->m_componentType), slot) << literal;
      EXPECT_EQ(made->m_typeInfo, factory->m_types[slot]) << literal;
      delete made;
    }
    EXPECT_EQ(registered, 45);
    delete logic;
    delete factory;
    engine->Shutdown();
    delete engine;
  }
}
