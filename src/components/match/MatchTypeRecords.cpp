/*
 * Fills the type registry with the match components' records: name, size, metatable name, tweak
 * code and, for some, the members that can be tweaked. Each function registers a type first and
 * then adds members to the returned record, mostly through Member, which works out type and offset
 * from a pointer to member. The lights go through RegisterPlain, which starts them at tweak code
 * 0. The functions share no state but the registry.
 */
#include "components/match/MatchTypeRecords.h"
#include "modules/metatypes/RegistrationHelpers.h"

#include <cstdint>
#include <string>

#include "components/debug/Tester.h"
#include "components/match/lights/BlockLights.h"
#include "components/match/lights/Level1_Lighting.h"
#include "components/match/lights/LightPatternController.h"
#include "components/match/lobby/Lobby.h"
#include "components/match/round/Cheats.h"
#include "components/match/round/RoundResults.h"
#include "components/match/round/RoundText.h"
#include "components/match/slots/BonusSlots.h"
#include "components/match/slots/CoinBall.h"
#include "components/match/slots/PersonalSlots.h"
#include "components/match/slots/SlotController.h"
#include "components/match/slots/SlotMachine.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "modules/functionbinding/Function.h"
#include "modules/meta/TypeRegistry.h"

namespace Framework::MatchTypeRecords
{
  namespace
  {
    // Tweakable; published to Lua only where asked; registering twice adds nothing.
    template <typename C, typename M>
    void Member(TypeInfo *type, const char *name, M C::*member, const char *label, bool lua = false,
                Function setter = Function())
    {
      // The name is the key: when it is already there, the first offset, label and setter stay and
      // the ones given now are ignored. C comes from the member pointer alone and is not checked
      // against the record, so passing the wrong record still compiles and stores an offset that
      // belongs to another class.
      if (!type->GetMember(name))
        type->AddMember(GET_TYPE(M), name, OffsetOf(member), lua, true, label, setter, Function());
    }

    // A record without the tweak code of a component (the lights set theirs after).
    template <typename T>
    TypeInfo *RegisterPlain(const char *name)
    {
      TypeInfo *type =
          TypeRegistry::RegisterType<T>(static_cast<std::uint32_t>(sizeof(T)), name, MetatableName(name), false);
      // Set on every call, so a component's code has to be put on the returned type afterwards or
      // it is overwritten.
      type->SetTweakType(0);
      return type;
    }
  }

  void RegisterSlotControllerRow()
  {
    TypeInfo *type = TypeRegistry::RegisterType<SlotController>(static_cast<std::uint32_t>(sizeof(SlotController)),
                                                                "SlotController", "__SlotController_MT", false);
    type->SetTweakType(TWEAK_COMPONENT);
    Member(type, "StypeInt", &SlotController::StypeInt, "Type");
  }

  // Registers five types in turn while reusing one variable, so each Member call belongs to the
  // nearest registration above it. Moving the playerNum line below TutorialText, for example,
  // would still compile, but TutorialText would get a member at JoinText's offset.
  void RegisterRoundScreenRows()
  {
    TypeInfo *type = TypeRegistry::RegisterType<RoundText>(static_cast<std::uint32_t>(sizeof(RoundText)), "RoundText",
                                                           "__RoundText_MT", false);
    type->SetTweakType(TWEAK_COMPONENT);
    Member(type, "timer", &RoundText::timer, "Timer");
    Member(type, "text", &RoundText::text, "Is Text?");
    Member(type, "number", &RoundText::number, "Number");
    Member(type, "LeftToRight", &RoundText::LeftToRight, "Left to Right?");
    Member(type, "initialSpeed", &RoundText::initialSpeed, "Initial Speed");
    Member(type, "middleSpeed", &RoundText::middleSpeed, "Middle Speed");
    Member(type, "killRange", &RoundText::killRange, "Kill Range");
    type = TypeRegistry::RegisterType<RoundResults>(static_cast<std::uint32_t>(sizeof(RoundResults)), "RoundResults",
                                                    "__RoundResults_MT", false);
    // RoundResults gets a record without members, as do LobbyController and TutorialText below.
    type->SetTweakType(TWEAK_COMPONENT);
    type = TypeRegistry::RegisterType<LobbyController>(static_cast<std::uint32_t>(sizeof(LobbyController)),
                                                       "LobbyController", "__LobbyController_MT", false);
    type->SetTweakType(TWEAK_COMPONENT);
    type = TypeRegistry::RegisterType<JoinText>(static_cast<std::uint32_t>(sizeof(JoinText)), "JoinText",
                                                "__JoinText_MT", false);
    type->SetTweakType(TWEAK_COMPONENT);
    Member(type, "playerNum", &JoinText::playerNum, "Player");
    type = TypeRegistry::RegisterType<TutorialText>(static_cast<std::uint32_t>(sizeof(TutorialText)), "TutorialText",
                                                    "__TutorialText_MT", false);
    type->SetTweakType(TWEAK_COMPONENT);
  }

  void RegisterSlotMachineRow()
  {
    TypeInfo *type = TypeRegistry::RegisterType<SlotMachine>(static_cast<std::uint32_t>(sizeof(SlotMachine)),
                                                             "SlotMachine", "__SlotMachine_MT", false);
    type->SetTweakType(TWEAK_COMPONENT);
    Member(type, "m_layer", &SlotMachine::m_layer, "Layer");
    // The setter is the last parameter, so the Lua flag has to be written out as false in front of
    // it. The three textures and the two counts have setters; the other members are registered
    // with an empty Function.
    Member(type, "m_stopTexture", &SlotMachine::m_stopTexture, "Still Texture", false,
           BindFunction<&SlotMachine::SetStopTexture>());
    Member(type, "m_spinTexture", &SlotMachine::m_spinTexture, "Spin Texture", false,
           BindFunction<&SlotMachine::SetSpinTexture>());
    Member(type, "m_slotBackTexture", &SlotMachine::m_slotBackTexture, "Back Texture", false,
           BindFunction<&SlotMachine::SetBackTexture>());
    Member(type, "numSlots", &SlotMachine::numSlots, "# Reels", false, BindFunction<&SlotMachine::SetNumSlots>());
    Member(type, "slotOptions", &SlotMachine::slotOptions, "# Options", false,
           BindFunction<&SlotMachine::SetSlotOptions>());
    Member(type, "startSpeed", &SlotMachine::startSpeed, "Start Speed");
    Member(type, "slotSize", &SlotMachine::slotSize, "SlotScale");
    Member(type, "slotMargin", &SlotMachine::slotMargin, "Margin");
    Member(type, "slotOffset", &SlotMachine::slotOffset, "Offset");
    Member(type, "slotBackSize", &SlotMachine::slotBackSize, "BackingScale");
    // The Lua flag is true for startTime, bonusTime and backingColor, and false for the rest of
    // this record.
    Member(type, "startTime", &SlotMachine::startTime, "Time", true);
    Member(type, "bonusTime", &SlotMachine::bonusTime, "Extra Time", true);
    Member(type, "useSpriteColor", &SlotMachine::useSpriteColor, "Use Sprite Color");
    Member(type, "backingColor", &SlotMachine::backingColor, "BackColor", true);
  }

  void RegisterCheatsRow()
  {
    TypeInfo *type = RegisterTweakType<Cheats>("Cheats", TWEAK_COMPONENT);
    // The same guard and arguments as in Member, written out. The type is stated by hand as bool
    // instead of being deduced, so it has to follow the field if its declaration changes.
    if (!type->GetMember("enabled"))
      type->AddMember(GET_TYPE(bool), "enabled", OffsetOf(&Cheats::enabled), false, true, "Enable?", Function(),
                      Function());
  }

  // Three records with the component tweak code and no members added here. PersonalSlotSpawner is
  // not among them and needs its own call below.
  void RegisterCoinRows()
  {
    RegisterTweakType<BonusSlotManager>("BonusSlotManager", TWEAK_COMPONENT);
    RegisterTweakType<PersonalSlotController>("PersonalSlotController", TWEAK_COMPONENT);
    RegisterTweakType<CoinBall>("CoinBall", TWEAK_COMPONENT);
  }

  void RegisterPersonalSlotSpawnerRow()
  {
    RegisterTweakType<PersonalSlotSpawner>("PersonalSlotSpawner", TWEAK_COMPONENT);
  }

  // No tweak code: a tweak bar binds it by address.
  void RegisterBonusSlotControllerRow() { RegisterTweakType<BonusSlotController>("BonusSlotController", 0); }

  void RegisterLightRows()
  {
    // No later line here changes the code RegisterPlain sets, so Tester, LightSettings and
    // BlockLights all leave this function with tweak code 0.
    RegisterPlain<Tester>("Tester");
    using Settings = BlockLights::LightSettings;
    TypeInfo *type = RegisterPlain<Settings>("BlockLights::LightSettings");
    Member(type, "fx", &Settings::fx, "Effect");
    Member(type, "ease", &Settings::ease, "Ease");
    Member(type, "isOn", &Settings::isOn, "Activated");
    Member(type, "useColor", &Settings::useColor, "Use Color");
    Member(type, "color", &Settings::color, "Color");
    // From here on the variable means BlockLights, so members of LightSettings have to be added
    // above this line.
    type = RegisterPlain<BlockLights>("BlockLights");
    Member(type, "m_group", &BlockLights::m_group, "Trigger Group");
    Member(type, "m_defaultSettings", &BlockLights::m_defaultSettings, "Defaults");
  }

  // Both are components of the tweak bars without reflected members.
  void RegisterLevelLightingRow() { RegisterPlain<Level1_Lighting>("Level1_Lighting")->SetTweakType(TWEAK_COMPONENT); }

  void RegisterPatternControllerRow()
  {
    // The code is set on the returned type because RegisterPlain has just put 0 there.
    RegisterPlain<LightPatternController>("LightPatternController")->SetTweakType(TWEAK_COMPONENT);
  }
}
