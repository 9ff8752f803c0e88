#pragma once

#include "engine/debug/TraceLog.h"
#include "modules/meta/Enum.h"
#include "modules/meta/Variable.h"

#include <string>
#include <utility>
#include <vector>

namespace Framework
{
  // The four reflected enumerations. Scoped, because their literals share
  // names with the component, weapon and power-up classes; a value is stored
  // as a 32-bit integer. The EComponent values are the component type ids
  // (the "div_" literals are group separators that occupy ids too).
  enum class EGenerics : int
  {
    GameComponent = 0,
    GameObject = 1,
    Abstract = 2,
  };

  enum class EWeapons : int
  {
    Pistol = 0,
    Automatic = 1,
    Shotgun = 2,
    WLaser = 3,
    Missile = 4,
    NoWeapon = 5,
  };

  enum class EPowerUps : int
  {
    Shield = 0,
    Power = 1,
    Coin = 2,
    Explosive = 3,
    MiniMe = 4,
    NoPowerUp = 5,
  };

  enum class EComponent : int
  {
    Transform = 0,
    div_Graphics = 1,
    Sprite = 2,
    AniSprite = 3,
    SpineSprite = 4,
    Camera = 5,
    div_Lighting = 6,
    PointLight = 7,
    SpriteLight = 8,
    SpineLight = 9,
    BlockLights = 10,
    Level1_Lighting = 11,
    div_Particles = 12,
    BasicParticleSystem = 13,
    ParticleSystem = 14,
    ParticleCircleEmitter = 15,
    ParticleBoxEmitter = 16,
    div_Physics = 17,
    BoxCollider = 18,
    CircleCollider = 19,
    div_Audio = 20,
    SoundEmitter = 21,
    SoundPlayer = 22,
    div_SlotMachines = 23,
    SlotMachine = 24,
    PersonalSlotController = 25,
    PersonalSlotSpawner = 26,
    div_Controllers = 27,
    SlotController = 28,
    BonusSlotManager = 29,
    PlayerController = 30,
    ChipController = 31,
    RoundController = 32,
    LobbyController = 33,
    LightPatternController = 34,
    JoinText = 35,
    TutorialText = 36,
    BonusSlotController = 37,
    div_Effects = 38,
    AimingArrow = 39,
    DashEffect = 40,
    BackgroundPan = 41,
    WarningText = 42,
    Explosion = 43,
    ImpactEffect = 44,
    RoundText = 45,
    RoundResults = 46,
    Pulser = 47,
    FollowTarget = 48,
    div_Gameplay = 49,
    PowerupPickup = 50,
    Asteroid = 51,
    GamePad = 52,
    WeaponPickup = 53,
    div_Weaponry = 54,
    Bullet_Default = 55,
    AOEDamage = 56,
    div_LevelLogic = 57,
    Level1_Logic = 58,
    Grinder = 59,
    Pinwheel = 60,
    Cheats = 61,
    ElevatorPlat = 62,
    GiantKillBox = 63,
    Saucer = 64,
    SaucerMissile = 65,
    JuggernautEffect = 66,
    Laser = 67,
    CoinBall = 68,
    div_Beta = 69,
    Tester = 70,
    LuaComponent = 71,
    countComponents = 72,
  };

  // The literal tables the Enum objects are built from, each ending with its
  // end marker and a null pointer.
  extern const char *const g_GenericsLiterals[];
  extern const char *const g_WeaponsLiterals[];
  extern const char *const g_PowerUpsLiterals[];
  extern const char *const g_ComponentLiterals[];

  // The Enum objects, built on first use and kept until exit.
  Enum &GenericsEnum();
  Enum &WeaponsEnum();
  Enum &PowerUpsEnum();
  Enum &ComponentEnum();

  // The Enum object of an enumeration type, and its registered type name.
  template <typename E>
  Enum &EnumOf();
  template <typename E>
  const char *EnumTypeName();
  template <>
  inline Enum &EnumOf<EGenerics>()
  {
    return GenericsEnum();
  }
  template <>
  inline const char *EnumTypeName<EGenerics>()
  {
    return "EGenerics";
  }
  template <>
  inline Enum &EnumOf<EWeapons>()
  {
    return WeaponsEnum();
  }
  template <>
  inline const char *EnumTypeName<EWeapons>()
  {
    return "EWeapons";
  }
  template <>
  inline Enum &EnumOf<EPowerUps>()
  {
    return PowerUpsEnum();
  }
  template <>
  inline const char *EnumTypeName<EPowerUps>()
  {
    return "EPowerUps";
  }
  template <>
  inline Enum &EnumOf<EComponent>()
  {
    return ComponentEnum();
  }
  template <>
  inline const char *EnumTypeName<EComponent>()
  {
    return "EComponent";
  }

  // What the Lua table "ComponentDB" is built from: every EComponent
  // literal, separators included, with its value; not the end marker.
  std::vector<std::pair<std::string, int>> ComponentDBEntries();

  // The text form of an enumeration value (see Enum::WriteValue).
  template <typename E>
  bool WriteEnumValue(TextSink &out, E value)
  {
    return EnumOf<E>().WriteValue(out, EnumTypeName<E>(), static_cast<int>(value));
  }

  // Reads the quoted literal that follows the type header into `value`.
  template <typename E>
  void ReadEnumValue(TextSource &in, E &value)
  {
    value = static_cast<E>(EnumOf<E>().ReadLiteral(in));
  }

  // The enumerations' Serialize and Deserialize hooks on a text stream: the
  // serializer's File wraps itself in a TextSink / TextSource and calls these
  // (the reader first consumes the type header). A Variable of another type
  // is refused with a log line rather than written through.
  template <typename E>
  bool SerializeEnum(TextSink &out, Variable variable)
  {
    if (variable.GetTypeInfo() != GET_TYPE(E) || !variable.GetData())
    {
      Trace(TRACE_ERROR, "%s text: the value is not a %s", EnumTypeName<E>(), EnumTypeName<E>());
      return false;
    }
    return WriteEnumValue(out, *static_cast<const E *>(variable.GetData()));
  }

  template <typename E>
  bool DeserializeEnum(TextSource &in, Variable variable)
  {
    if (variable.GetTypeInfo() != GET_TYPE(E) || !variable.GetData())
    {
      Trace(TRACE_ERROR, "%s text: the target is not a %s", EnumTypeName<E>(), EnumTypeName<E>());
      return false;
    }
    ReadEnumValue(in, *static_cast<E *>(variable.GetData()));
    return true;
  }
}
