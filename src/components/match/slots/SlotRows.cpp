/*
 * Registers this group's component types in the type table through RegisterTweakType, which takes
 * a name and a tweak code. The functions share no state, so each can be called from its own place
 * in a longer registration sequence.
 */
#include "components/match/slots/SlotRows.h"

#include "components/match/slots/BonusSlots.h"
#include "components/match/round/Cheats.h"
#include "components/match/slots/CoinBall.h"
#include "components/match/slots/PersonalSlots.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "modules/functionbinding/Function.h"
#include "modules/meta/TypeRegistry.h"
#include "modules/metatypes/RegistrationHelpers.h"

namespace Framework::SlotRows
{
  namespace
  {
    // Shared by every row here except BonusSlotController, which passes 0.
    constexpr int TWEAK_COMPONENT = 26;
  }

  void RegisterCheatsRow()
  {
    TypeInfo *type = RegisterTweakType<Cheats>("Cheats", TWEAK_COMPONENT);
    // The member is added only when the type has no "enabled" yet, so running this again does not
    // add a second one.
    if (!type->GetMember("enabled"))
      type->AddMember(GET_TYPE(bool), "enabled", OffsetOf(&Cheats::enabled), false, true, "Enable?", Function(),
                      Function());
  }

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

}
