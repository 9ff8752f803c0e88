#pragma once

#include "components/match/round/MatchTypes.h"
#include "engine/math/Vec3.h"
#include "modules/meta/Handle.h"

namespace Framework
{
  struct LightingEventArgs;
  struct BonusResultArgs;

  // A named event with the one argument list its senders pass and its
  // handlers take. Sending or connecting through it (HookManager::Call and
  // HookManager::Connect) fixes the types at compile time on the sending side
  // and checks the handler's signature once at connection, so a correct call
  // never meets a handler bound to other argument types.
  template <typename... A>
  struct Event
  {
    const char *m_name;
  };

  namespace Events
  {
    // The space's hooks.
    inline constexpr Event<float> LogicUpdate{"LogicUpdate"};
    inline constexpr Event<float> FrameUpdate{"FrameUpdate"};
    inline constexpr Event<> PreDraw{"PreDraw"};
    inline constexpr Event<> Draw{"Draw"};
    inline constexpr Event<> PostDraw{"PostDraw"};
    inline constexpr Event<> GameStart{"GameStart"};
    inline constexpr Event<> RoundStart{"RoundStart"};
    inline constexpr Event<> RoundOver{"RoundOver"};
    // player, killer
    inline constexpr Event<int, int> PlayerDied{"PlayerDied"};
    inline constexpr Event<int, float> JuggDied{"JuggDied"};
    // player, count
    inline constexpr Event<int, int> GivePlayerChip{"GivePlayerChip"};
    // player, coins
    inline constexpr Event<int, int> GivePlayerCoins{"GivePlayerCoins"};
    inline constexpr Event<Vec3> SpawnCoins{"SpawnCoins"};
    inline constexpr Event<Vec3, int> SpawnCoinsEx{"SpawnCoinsEx"};
    // archetype, position
    inline constexpr Event<const char *, Vec3> SpawnItem{"SpawnItem"};
    inline constexpr Event<Vec3> SpawnItemSet{"SpawnItemSet"};
    inline constexpr Event<> DestroyPickups{"DestroyPickups"};
    inline constexpr Event<> ToggleLevelLights{"ToggleLevelLights"};
    inline constexpr Event<> PersonalSlotDone{"PersonalSlotDone"};
    inline constexpr Event<> TogglePan{"TogglePan"};
    inline constexpr Event<> CheatWin{"CheatWin"};
    inline constexpr Event<> CallingSM{"CallingSM"};
    inline constexpr Event<> FFAAwards{"FFAAwards"};
    inline constexpr Event<> JuggAwards{"JuggAwards"};
    inline constexpr Event<> SDAwards{"SDAwards"};
    // The match flow's own value types, so no int-bound handler meets them.
    inline constexpr Event<GameMode> SlotFinished{"SlotFinished"};
    inline constexpr Event<GameMod, GameMod> SetMods{"SetMods"};
    // player, item bits
    inline constexpr Event<int, LoadoutItem> GivePlayerItem{"GivePlayerItem"};
    // pattern
    inline constexpr Event<int> SetLightPattern{"SetLightPattern"};
    // light-group mask, the settings (they may live on the sender's stack)
    inline constexpr Event<unsigned, LightingEventArgs &> LightingEvent{"LightingEvent"};
    // a jackpot machine's reels (the record may live on the sender's stack)
    inline constexpr Event<BonusResultArgs &> BonusResult{"BonusResult"};
    // damage, player
    inline constexpr Event<float, int> DealDamageToPlayer{"DealDamageToPlayer"};

    // One object's hooks.
    inline constexpr Event<> TransformDirty{"TransformDirty"};
    // the other object's handle, the contact
    inline constexpr Event<Handle, void *> OnCollision{"OnCollision"};
    // killer
    inline constexpr Event<int> PlayerKilled{"PlayerKilled"};
    inline constexpr Event<> AnimEnd{"AnimEnd"};
    // player
    inline constexpr Event<int> SetPlayerOwner{"SetPlayerOwner"};
    inline constexpr Event<int> BulletImpact{"BulletImpact"};
    inline constexpr Event<> ShieldsRecharging{"ShieldsRecharging"};
    inline constexpr Event<> ShieldsRecharged{"ShieldsRecharged"};
    // pad button number (2..7: X, Y and the d-pad)
    inline constexpr Event<int> ButtonPressed{"ButtonPressed"};
    // The same name on one light's own object: the settings, whatever its group.
    inline constexpr Event<LightingEventArgs &> ObjectLightingEvent{"LightingEvent"};
  }
}
