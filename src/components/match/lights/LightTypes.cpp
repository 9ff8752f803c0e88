/*
 * Registers five lighting types with the type registry, through three functions so that the caller
 * decides where each group falls in the registration order. Register creates a row from the type's
 * size and name and hands it back, and Member hangs a reflected field on that row. The level
 * lights and the pattern controller get no fields, only a tweak type.
 */
#include "components/match/lights/LightTypes.h"
#include "modules/metatypes/RegistrationHelpers.h"

#include <cstdint>
#include <string>
#include <unordered_map>

#include "components/debug/Tester.h"
#include "components/match/lights/BlockLights.h"
#include "components/match/lights/Level1_Lighting.h"
#include "components/match/lights/LightPatternController.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "modules/meta/TypeRegistry.h"

namespace Framework::LightTypes
{
  namespace
  {
    constexpr int TWEAK_COMPONENT = 26;

    template <typename T>
    TypeInfo *Register(const char *name)
    {
      TypeInfo *type =
          TypeRegistry::RegisterType<T>(static_cast<std::uint32_t>(sizeof(T)), name, MetatableName(name), false);
      // Zero is the starting value; the two component rows replace it with TWEAK_COMPONENT through
      // the returned pointer.
      type->SetTweakType(0);
      return type;
    }


    // Tweakable, not published to Lua; registering twice adds nothing.
    template <typename C, typename M>
    void Member(TypeInfo *type, const char *name, M C::*member, const char *label)
    {
      if (!type->GetMember(name))
        type->AddMember(GET_TYPE(M), name, OffsetOf(member), false, true, label, Function(), Function());
    }
  }

  void RegisterLightRows()
  {
    Register<Tester>("Tester");
    using Settings = BlockLights::LightSettings;
    TypeInfo *type = Register<Settings>("BlockLights::LightSettings");
    Member(type, "fx", &Settings::fx, "Effect");
    Member(type, "ease", &Settings::ease, "Ease");
    Member(type, "isOn", &Settings::isOn, "Activated");
    Member(type, "useColor", &Settings::useColor, "Use Color");
    Member(type, "color", &Settings::color, "Color");
    // The pointer is reused here, so the members that follow belong to BlockLights and those
    // before it to the settings. Moving a Member call across this line would attach an offset to
    // the wrong type.
    type = Register<BlockLights>("BlockLights");
    Member(type, "m_group", &BlockLights::m_group, "Trigger Group");
    Member(type, "m_defaultSettings", &BlockLights::m_defaultSettings, "Defaults");
  }

  // Both are components of the tweak bars without reflected members.
  void RegisterLevelLightingRow() { Register<Level1_Lighting>("Level1_Lighting")->SetTweakType(TWEAK_COMPONENT); }

  void RegisterPatternControllerRow()
  {
    Register<LightPatternController>("LightPatternController")->SetTweakType(TWEAK_COMPONENT);
  }

}
