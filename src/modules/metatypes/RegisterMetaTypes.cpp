/*
 * Fills the type registry in one pass: a row creates a type's record, and the calls after it add
 * text hooks, a tweak code and members given by name, member type and byte offset. Order matters,
 * because member rows name the records of their member types and pointer rows take the metatable
 * name from the record of the type they point to. The plain value types therefore lead, then the
 * vectors, objects and components, with the enumerations and the editor hooks at the end. The pass
 * may run again: in the rows written out here, members are added only when the record lacks them,
 * and metatable names come from a cache that hands out the same pointer each time.
 */
#include "modules/metatypes/RegisterMetaTypes.h"
#include "modules/metatypes/RegistrationHelpers.h"
#include "modules/metatypes/RegisterGraphicsTypes.h"
#include "systems/anttweak/TBar.h"
#include "systems/editor/EditorBar.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "components/audio/SoundEmitter.h"
#include "components/audio/SoundPlayer.h"
#include "components/combat/weapons/Automatic.h"
#include "components/combat/players/CombatController.h"
#include "components/combat/weapons/Missile.h"
#include "components/combat/weapons/Pistol.h"
#include "components/combat/players/PlayerController.h"
#include "components/combat/weapons/Shotgun.h"
#include "components/combat/weapons/WLaser.h"
#include "components/combat/CombatTypeRecords.h"
#include "components/input/GamePad.h"
#include "components/lua/LuaComponent.h"
#include "components/match/round/ChipController.h"
#include "components/match/MatchTypeRecords.h"
#include "components/match/round/Level1_Logic.h"
#include "components/match/round/RoundController.h"
#include "components/physics/BoxCollider.h"
#include "components/physics/CircleCollider.h"
#include "components/transform/Transform.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"
#include "modules/meta/Enums.h"
#include "modules/meta/Handle.h"
#include "modules/meta/TypeRegistry.h"
#include "modules/serializer/EnumText.h"
#include "modules/serializer/Serializer.h"
#include "systems/input/GamePadInput.h"
#include "types/object/Archetype.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  // Builds the name once and returns a pointer into the cached text, so "Vec2" gives "__Vec2_MT"
  // on every call. An unordered_map does not move its elements when it grows, so pointers handed
  // out earlier stay valid as more names are added.
  const char *MetatableName(const char *name)
  {
    static std::unordered_map<std::string, std::string> s_names;
    std::string &text = s_names[name];
    // Empty means that the lookup has just created the entry, since a finished name has at least
    // its prefix and suffix. The text is thus assigned only once, which keeps the characters
    // behind earlier pointers in place.
    if (text.empty())
      text = "__" + std::string(name) + "_MT";
    return text.c_str();
  }

  namespace
  {
    // Tweak codes the tweak bars read.
    constexpr int TWEAK_BOOL = 1;
    constexpr int TWEAK_INT = 10;
    constexpr int TWEAK_UINT = 11;
    constexpr int TWEAK_FLOAT = 12;
    constexpr int TWEAK_COLOR4F = 16;
    constexpr int TWEAK_CDSTRING = 17;
    constexpr int TWEAK_DIR3F = 21;
    // This code contains the size of std::string, so it changes with the standard library and
    // build mode: a 32-byte string gives 0x2fff0020. It must not be stored or compared across
    // builds.
    constexpr int TWEAK_STDSTRING = 0x2fff0000 + static_cast<int>(sizeof(std::string));
    constexpr int TWEAK_INT_VECTOR = 24;
    constexpr int TWEAK_HANDLE = 25;
    constexpr int TWEAK_LUA_COMPONENT = 27;
    constexpr int TWEAK_OBJECT = 28;
    constexpr int TWEAK_SPACE = 29;



    // Size and metatable name are derived here, so a row gives only the name and the POD flag. The
    // returned record is the one that the following calls extend.
    template <typename T>
    TypeInfo *Register(const char *name, bool isPOD)
    {
      return TypeRegistry::RegisterType<T>(static_cast<std::uint32_t>(sizeof(T)), name, MetatableName(name), isPOD);
    }

    // T* shares T's Lua metatable.
    template <typename T>
    TypeInfo *RegisterPointer(const char *name)
    {
      // T has to be registered before this runs, because the metatable name is read from T's own
      // record.
      return TypeRegistry::RegisterType<T *>(sizeof(T *), name, GET_TYPE(T)->GetMetatableName(), true);
    }

    // Sets both directions together, for types whose reader and writer match. A type that replaces
    // only one of them, as Handle does, calls the setter itself.
    void Text(TypeInfo *type, SerializeHook write, DeserializeHook read)
    {
      type->SetSerializeHook(write);
      type->SetDeserializeHook(read);
    }

    // The offset of a member inherited from a base, inside the class C that
    // is registered (the base need not sit at the start of C).
    template <typename C, typename B, typename M>
    std::uint32_t OffsetIn(M B::*member)
    {
      // The class C must be named by the caller: &RigidBody::m_width has the type of a RigidBody
      // member, so C cannot be deduced from it. If the base sat 16 bytes into C and the member 8
      // bytes into the base, the result would be 24.
      static_assert(std::is_base_of_v<B, C>);
      // No C is constructed. The buffer only lends an address with the right alignment, and the
      // member's distance from its start is the offset.
      alignas(C) static unsigned char storage[sizeof(C)];
      const C *object = reinterpret_cast<const C *>(storage);
      return static_cast<std::uint32_t>(reinterpret_cast<const unsigned char *>(&(object->*member)) - storage);
    }

    // Registering twice (each engine does) must not repeat the members. A
    // member with a label is tweakable.
    void Field(TypeInfo *type, const TypeInfo *memberType, const char *name, std::uint32_t offset, bool lua,
               const char *label, Function setter = Function())
    {
      // The name is the key. A second member with the same name on one type is dropped silently,
      // even if its offset, label or setter differs.
      if (!type->GetMember(name))
        type->AddMember(memberType, name, offset, lua, label != nullptr, label, setter, Function());
    }

    void Float(TypeInfo *type, const char *name, std::uint32_t offset, bool lua, const char *label)
    {
      Field(type, GET_TYPE(float), name, offset, lua, label);
    }

    // Differs from Register in the tweak code and in the Copy hook, which is replaced only for a T
    // that cannot be copy-assigned. In that case T must derive from GameComponent, or
    // CopyReflected does not compile.
    template <typename T>
    TypeInfo *RegisterComponent(const char *name, int tweakType)
    {
      TypeInfo *type = Register<T>(name, false);
      type->SetTweakType(tweakType);
      if constexpr (!std::is_copy_assignable_v<T>)
        type->Copy = &CopyReflected<T>;
      return type;
    }

    // The members both colliders share after their size.
    template <typename C>
    void ColliderMembers(TypeInfo *type)
    {
      // The fields live in RigidBody, but their offsets are counted from the start of C, so each
      // collider gets its own numbers. None of these four members is open to scripts; the labels
      // make them tweakable.
      Field(type, GET_TYPE(std::string), "m_materialName", OffsetIn<C>(&RigidBody::m_materialName), false, "Material");
      Field(type, GET_TYPE(bool), "m_hasCollisionCallback", OffsetIn<C>(&RigidBody::m_hasCollisionCallback), false,
            "UsesCallback");
      Field(type, GET_TYPE(std::string), "m_CollisionGroup", OffsetIn<C>(&RigidBody::m_CollisionGroup), false,
            "CollisionGroup");
      Field(type, GET_TYPE(bool), "m_snap", OffsetIn<C>(&RigidBody::m_snap), false, "Snapple");
    }
  }

  // The single pointer "type" is reused from row to row, and calls on it affect the record
  // assigned last. A row that is moved or inserted needs its own assignment, or its members end up
  // on the previous type.
  void RegisterMetaTypes()
  {
    InstallSerializerDefaults();

    // The plain types come first because the rows below use them as member types.
    TypeInfo *type = Register<int>("int", true);
    type->SetTweakType(TWEAK_INT);
    Text(type, &SerializeInt, &DeserializeInt);
    type = Register<unsigned int>("unsigned int", true);
    type->SetTweakType(TWEAK_UINT);
    Text(type, &SerializeUnsigned, &DeserializeUnsigned);
    Register<void *>("void*", true);
    Register<const char *>("const char*", true)->SetTweakType(TWEAK_CDSTRING);
    type = Register<float>("float", true);
    type->SetTweakType(TWEAK_FLOAT);
    Text(type, &SerializeFloat, &DeserializeFloat);
    type = Register<bool>("bool", true);
    type->SetTweakType(TWEAK_BOOL);
    Text(type, &SerializeBool, &DeserializeBool);
    // Vectors and strings own heap memory, so neither may be registered as POD.
    type = Register<std::vector<int>>("std::vector<int>", false);
    type->SetTweakType(TWEAK_INT_VECTOR);
    Text(type, &SerializeIntVector, &DeserializeIntVector);
    type = Register<std::string>("std::string", false);
    type->SetTweakType(TWEAK_STDSTRING);
    Text(type, &SerializeString, &DeserializeString);
    type = Register<Handle>("Handle", false);
    type->SetTweakType(TWEAK_HANDLE);
    // A handle is written as what it leads to and read by the default reader.
    type->SetSerializeHook(&SerializeHandle);
    Register<Generic>("Generic", false);
    RegisterPointer<Generic>("Generic*");
    Register<Member>("Member", false);
    RegisterPointer<Member>("Member*");

    type = Register<Vec2>("Vec2", false);
    Float(type, "X", offsetof(Vec2, x), false, "X");
    Float(type, "Y", offsetof(Vec2, y), false, "Y");
    type = Register<Vec3>("Vec3", false);
    type->SetTweakType(TWEAK_DIR3F);
    // The registered names end in an underscore, which the C++ fields lack. Lookups by name use
    // these strings, so renaming a field must not change them. The members have no labels, because
    // the vector has a tweak code as a whole.
    Float(type, "x_", offsetof(Vec3, x), true, nullptr);
    Float(type, "y_", offsetof(Vec3, y), true, nullptr);
    Float(type, "z_", offsetof(Vec3, z), true, nullptr);
    // The two loops below compute offsets as i * sizeof(float), which holds only for four floats
    // without padding: index 2 gives 8 and index 3 gives 12. The assertion catches a changed size,
    // but not a changed field order.
    static_assert(sizeof(Vec4) == 4 * sizeof(float) && sizeof(LightColor) == 4 * sizeof(float));
    type = Register<Vec4>("Vec4", false);
    type->SetTweakType(TWEAK_COLOR4F);
    const char *rgba[] = {"R", "G", "B", "A"};
    for (int i = 0; i < 4; ++i)
      Float(type, rgba[i], static_cast<std::uint32_t>(i * sizeof(float)), true, nullptr);
    type = Register<LightColor>("LightColor", false);
    const char *lightLabels[] = {"Red", "Green", "Blue", "Intensity"};
    // The member names are the same as for Vec4, but here each float has its own label and scripts
    // get no access. The fourth, at offset 12, is registered as A and labelled Intensity.
    for (int i = 0; i < 4; ++i)
      Float(type, rgba[i], static_cast<std::uint32_t>(i * sizeof(float)), false, lightLabels[i]);
    RegisterLightVec3Type();

    Register<GameComponent>("GameComponent", false)->SetTweakType(TWEAK_COMPONENT);
    RegisterPointer<GameComponent>("GameComponent*");
    type = Register<GameObject>("GameObject", false);
    type->SetTweakType(TWEAK_OBJECT);
    Text(type, &SerializeGameObject, &DeserializeGameObject);
    // The check covers the whole list: once the record has a member, nothing in the braces is
    // added. A new member belongs inside them, or it is added again on the next run.
    if (type->GetMembers().empty())
    {
      // SerializeGameObject writes the members in the order they are added here, the name before
      // the archetype. Only the name has a setter, so that a change to it can go through SetName.
      type->AddMember(GET_TYPE(std::string), "name", OffsetOf(&GameObject::m_name), true, true, "Name",
                      BindFunction<&GameObject::SetName>(), Function());
      type->AddMember(GET_TYPE(std::string), "archetype", OffsetOf(&GameObject::m_archetype), true, true, "Archetype",
                      Function(), Function());
    }
    RegisterPointer<GameObject>("GameObject*");
    type = Register<Archetype>("Archetype", false);
    Text(type, &SerializeArchetypeText, &DeserializeArchetypeText);
    if (type->GetMembers().empty())
    {
      type->AddMember(GET_TYPE(std::string), "name", offsetof(Archetype, m_name), true, false, nullptr, Function(),
                      Function());
      type->AddMember(GET_TYPE(std::string), "archetype", offsetof(Archetype, m_archetype), true, false, nullptr,
                      Function(), Function());
    }
    type = Register<GameSpace>("GameSpace", false);
    type->SetTweakType(TWEAK_SPACE);
    Text(type, &SerializeGameSpace, &DeserializeGameSpace);
    RegisterPointer<GameSpace>("GameSpace*");
    type = Register<Transform>("Transform", false);
    type->SetTweakType(TWEAK_COMPONENT);
    Text(type, &SerializeTransform, &DeserializeTransform);
    // These rows do not shape a transform's block in a file: the text hooks set above write it
    // with words of their own.
    if (type->GetMembers().empty())
    {
      type->AddMember(GET_TYPE(Vec3), "m_translation", OffsetOf(&Transform::m_translation), true, false, nullptr,
                      Function(), Function());
      type->AddMember(GET_TYPE(Vec3), "m_scale", OffsetOf(&Transform::m_scale), true, false, nullptr, Function(),
                      Function());
      type->AddMember(GET_TYPE(float), "m_rotation", OffsetOf(&Transform::m_rotation), true, false, nullptr,
                      Function(), Function());
    }

    // The gameplay components and records, in the table's order.
    Register<CombatController>("CombatController", false);
    // The player number is the level designer's: tweak bar only.
    type = RegisterComponent<PlayerController>("PlayerController", TWEAK_COMPONENT);
    Field(type, GET_TYPE(int), "playerNum", OffsetOf(&PlayerController::playerNum), false, "Player Number");
    CombatTypeRecords::RegisterProjectileRows();
    // Tweak bar only: the level file sets both, scripts do not.
    type = RegisterComponent<Level1_Logic>("Level1_Logic", TWEAK_COMPONENT);
    Field(type, GET_TYPE(float), "roundTimer", OffsetOf(&Level1_Logic::roundTimer), false, "KillBox Timer");
    // The player count is registered with a setter, while the timer above is a plain value at its
    // offset.
    Field(type, GET_TYPE(int), "numOfPlayers", OffsetOf(&Level1_Logic::numOfPlayers), false, "# of players",
          BindFunction<&Level1_Logic::SetNumOfPlayers>());
    MatchTypeRecords::RegisterLevelLightingRow();
    CombatTypeRecords::RegisterHazardRows();
    MatchTypeRecords::RegisterCheatsRow();
    CombatTypeRecords::RegisterEffectRows();
    MatchTypeRecords::RegisterSlotControllerRow();
    MatchTypeRecords::RegisterCoinRows();
    RegisterComponent<ChipController>("ChipController", TWEAK_COMPONENT);
    RegisterComponent<RoundController>("RoundController", TWEAK_COMPONENT);
    MatchTypeRecords::RegisterRoundScreenRows();
    MatchTypeRecords::RegisterPatternControllerRow();
    MatchTypeRecords::RegisterPersonalSlotSpawnerRow();
    CombatTypeRecords::RegisterFollowTargetRow();
    // The weapons have no members: they are made by name (a pickup's kind).
    Register<Pistol>("Pistol", false);
    Register<Shotgun>("Shotgun", false);
    Register<Automatic>("Automatic", false);
    Register<Missile>("Missile", false);
    Register<WLaser>("WLaser", false);
    CombatTypeRecords::RegisterPowerUpRows();

    // The tweak bars resize a box through its setters at once; a circle's
    // radius is taken at its next initialisation.
    type = RegisterComponent<BoxCollider>("BoxCollider", TWEAK_COMPONENT);
    Field(type, GET_TYPE(float), "m_width", OffsetIn<BoxCollider>(&RigidBody::m_width), false, "Width",
          BindFunction<&RigidBody::SetWidthRef>());
    Field(type, GET_TYPE(float), "m_height", OffsetIn<BoxCollider>(&RigidBody::m_height), false, "Height",
          BindFunction<&RigidBody::SetHeightRef>());
    ColliderMembers<BoxCollider>(type);
    type = RegisterComponent<CircleCollider>("CircleCollider", TWEAK_COMPONENT);
    // A circle keeps its radius in the body's m_width, so "m_radius" exists only as a registered
    // name. Code that changes m_width on a circle changes its radius.
    Field(type, GET_TYPE(float), "m_radius", OffsetIn<CircleCollider>(&RigidBody::m_width), false, "Radius");
    ColliderMembers<CircleCollider>(type);
    type = RegisterComponent<GamePad>("GamePad", TWEAK_COMPONENT);
    Field(type, GET_TYPE(int), "GamepadIndex", OffsetOf(&GamePad::GamepadIndex), false, "PadNumber",
          BindFunction<&GamePad::SetGamepadIndexRef>());
    RegisterGraphicsTypes();

    // Zero is none of the tweak codes named above. RegisterComponent is still used because it
    // supplies the reflected copy if the class cannot be assigned.
    RegisterComponent<SoundEmitter>("SoundEmitter", 0);
    RegisterComponent<SoundPlayer>("SoundPlayer", 0);
    type = Register<LuaComponent>("LuaComponent", false);
    type->SetTweakType(TWEAK_LUA_COMPONENT);
    if (type->GetMembers().empty())
    {
      type->AddMember(GET_TYPE(std::string), "name", OffsetOf(&LuaComponent::m_name), true, false, nullptr, Function(),
                      Function());
      type->AddMember(GET_TYPE(std::string), "loadCommand", OffsetOf(&LuaComponent::m_loadCommand), true, false,
                      nullptr, Function(), Function());
    }
    // Has to follow the LuaComponent row, whose metatable name it shares.
    RegisterPointer<LuaComponent>("LuaComponent*");
    MatchTypeRecords::RegisterSlotMachineRow();

    CombatTypeRecords::RegisterAreaRows();
    MatchTypeRecords::RegisterLightRows();
    CombatTypeRecords::RegisterPulserRow();
    MatchTypeRecords::RegisterBonusSlotControllerRow();
    Register<AntTweak::TBar>("AntTweak::TBar", false);
    RegisterPointer<AntTweak::TBar>("AntTweak::TBar*");

    // Like the bar type above, this gets no tweak code and no members, only a name, a size and a
    // metatable. The value and its pointer share "__GamePadInput_MT".
    Register<GamePadInput>("GamePadInput", false);
    RegisterPointer<GamePadInput>("GamePadInput*");

    // The enumerations come last.
    RegisterEnumTypes();

    // The tweak hooks of the rows above: the fallback walk, text, transform,
    // object and space bars.
    RegisterEditorTweakHooks();
  }
}
