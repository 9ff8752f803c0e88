/*
 * Holds the names of four enumerations and builds one Enum from each list on demand. A name's
 * position in its list is its value, so the order here must match the enum classes in the header.
 * Each accessor hands out the same object on every call, so names entered through GetValue stay
 * known to later callers.
 */
#include "modules/meta/Enums.h"

namespace Framework
{
  const char *const g_GenericsLiterals[] = {
    "GameComponent", "GameObject", "Abstract", nullptr,
  };

  const char *const g_WeaponsLiterals[] = {
    "Pistol", "Automatic", "Shotgun", "WLaser", "Missile", "NoWeapon", nullptr,
  };

  const char *const g_PowerUpsLiterals[] = {
    "Shield", "Power", "Coin", "Explosive", "MiniMe", "NoPowerUp", nullptr,
  };

  // Positions are the component type ids, so inserting or removing a name shifts the ids after it.
  // LuaComponent sits at 71; countComponents, at 72, becomes the end marker and equals the count.
  const char *const g_ComponentLiterals[] = {
    "Transform", "div_Graphics", "Sprite", "AniSprite", "SpineSprite", "Camera", "div_Lighting", "PointLight",
    "SpriteLight", "SpineLight", "BlockLights", "Level1_Lighting", "div_Particles", "BasicParticleSystem",
    "ParticleSystem", "ParticleCircleEmitter", "ParticleBoxEmitter", "div_Physics", "BoxCollider",
    "CircleCollider", "div_Audio", "SoundEmitter", "SoundPlayer", "div_SlotMachines", "SlotMachine",
    "PersonalSlotController", "PersonalSlotSpawner", "div_Controllers", "SlotController", "BonusSlotManager",
    "PlayerController", "ChipController", "RoundController", "LobbyController", "LightPatternController",
    "JoinText", "TutorialText", "BonusSlotController", "div_Effects", "AimingArrow", "DashEffect",
    "BackgroundPan", "WarningText", "Explosion", "ImpactEffect", "RoundText", "RoundResults", "Pulser",
    "FollowTarget", "div_Gameplay", "PowerupPickup", "Asteroid", "GamePad", "WeaponPickup", "div_Weaponry",
    "Bullet_Default", "AOEDamage", "div_LevelLogic", "Level1_Logic", "Grinder", "Pinwheel", "Cheats",
    "ElevatorPlat", "GiantKillBox", "Saucer", "SaucerMissile", "JuggernautEffect", "Laser", "CoinBall",
    "div_Beta", "Tester", "LuaComponent", "countComponents", nullptr,
  };

  Enum &GenericsEnum()
  {
    // A local static is constructed when control first reaches it, so a call during another file's
    // static initialisation works too.
    static Enum s_enum("Generics", g_GenericsLiterals);
    return s_enum;
  }

  Enum &WeaponsEnum()
  {
    static Enum s_enum("Weapons", g_WeaponsLiterals);
    return s_enum;
  }

  Enum &PowerUpsEnum()
  {
    static Enum s_enum("PowerUps", g_PowerUpsLiterals);
    return s_enum;
  }

  Enum &ComponentEnum()
  {
    static Enum s_enum("Component", g_ComponentLiterals);
    return s_enum;
  }

  std::vector<std::pair<std::string, int>> ComponentDBEntries()
  {
    std::vector<std::pair<std::string, int>> entries;
    const std::vector<std::string> &literals = ComponentEnum().Literals();
    // The index serves as the value because Literals() keeps table order; the last pair is
    // LuaComponent with 71.
    for (std::size_t i = 0; i < literals.size(); ++i)
      entries.emplace_back(literals[i], static_cast<int>(i));
    return entries;
  }
}
