/*
 * Registers the gameplay component creators with the factory, then drives the started spaces frame
 * by frame. Update runs in three stages that must stay in this order: the compiled hooks of each
 * space, the Lua hooks and interface updates, then the cleanup of the spaces. Drawing scripts are
 * not part of Update; they run when ReceiveMessage is handed one of two message ids. The engine
 * supplies both the space list and the Lua state, so without it Update and ReceiveMessage call no
 * handlers.
 */
#include "systems/gamelogic/GameLogic.h"

#include "components/audio/SoundEmitter.h"
#include "components/combat/players/AimingArrow.h"
#include "components/combat/hazards/AOEDamage.h"
#include "components/combat/hazards/Asteroid.h"
#include "components/combat/effects/BackgroundPan.h"
#include "components/combat/weapons/Bullet_Default.h"
#include "components/combat/hazards/ElevatorPlat.h"
#include "components/combat/effects/Explosion.h"
#include "components/combat/effects/FollowTarget.h"
#include "components/combat/hazards/GiantKillBox.h"
#include "components/combat/hazards/Grinder.h"
#include "components/combat/weapons/ImpactEffect.h"
#include "components/combat/hazards/Pinwheel.h"
#include "components/combat/players/PlayerController.h"
#include "components/combat/pickups/PowerupPickup.h"
#include "components/combat/effects/Pulser.h"
#include "components/combat/hazards/Saucer.h"
#include "components/combat/events/WarningText.h"
#include "components/combat/pickups/WeaponPickup.h"
#include "components/debug/Tester.h"
#include "components/graphics/SpineLight.h"
#include "components/input/GamePad.h"
#include "components/lua/LuaComponent.h"
#include "components/match/lights/BlockLights.h"
#include "components/match/slots/BonusSlots.h"
#include "components/match/round/Cheats.h"
#include "components/match/round/ChipController.h"
#include "components/match/slots/CoinBall.h"
#include "components/match/lights/Level1_Lighting.h"
#include "components/match/round/Level1_Logic.h"
#include "components/match/lights/LightPatternController.h"
#include "components/match/lobby/Lobby.h"
#include "components/match/slots/PersonalSlots.h"
#include "components/match/round/RoundController.h"
#include "components/match/round/RoundResults.h"
#include "components/match/round/RoundText.h"
#include "components/match/slots/SlotController.h"
#include "components/match/slots/SlotMachine.h"
#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "modules/lua/interface/LuaInterface.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  // Null until a GameLogic is constructed and again once the one it points to is destroyed, so
  // users must be ready for null.
  GameLogic *g_GameLogic = nullptr;

  GameLogic::GameLogic() { g_GameLogic = this; }

  GameLogic::~GameLogic()
  {
    // The constructor overwrites the pointer without looking, so the newest instance owns it. If A
    // is built, then B, destroying A leaves the pointer on B.
    if (g_GameLogic == this)
      g_GameLogic = nullptr;
  }

  // Each name listed here has to exist twice, as a component type and as an enumerator of
  // EComponent, because the macro uses it for both.
  void GameLogic::RegisterComponents()
  {
    if (!g_Factory)
      return;
// The factory is given the address of each creator, so the creators are static and outlive this
// call. Pasting T into the variable name keeps them distinct within the one function. Each is
// constructed the first time control reaches it; a second call would hand over the same addresses
// again. The macro expands to two statements, so it must not be the body of an if without braces.
#define QUORVIK_GAMEPLAY_CREATOR(T)                                                                                   \
  static ComponentCreatorType<T> T##Creator(EComponent::T);                                                           \
  g_Factory->AddComponentCreator(&T##Creator, GET_TYPE(T))
    // The gameplay components in their fixed order. The audio system
    // registers the emitter again; the later registration wins.
    QUORVIK_GAMEPLAY_CREATOR(Tester);
    QUORVIK_GAMEPLAY_CREATOR(LuaComponent);
    QUORVIK_GAMEPLAY_CREATOR(GamePad);
    QUORVIK_GAMEPLAY_CREATOR(PlayerController);
    QUORVIK_GAMEPLAY_CREATOR(Bullet_Default);
    QUORVIK_GAMEPLAY_CREATOR(ElevatorPlat);
    QUORVIK_GAMEPLAY_CREATOR(Level1_Logic);
    QUORVIK_GAMEPLAY_CREATOR(Level1_Lighting);
    QUORVIK_GAMEPLAY_CREATOR(SoundEmitter);
    QUORVIK_GAMEPLAY_CREATOR(GiantKillBox);
    QUORVIK_GAMEPLAY_CREATOR(Saucer);
    QUORVIK_GAMEPLAY_CREATOR(SaucerMissile);
    QUORVIK_GAMEPLAY_CREATOR(Grinder);
    QUORVIK_GAMEPLAY_CREATOR(Pinwheel);
    QUORVIK_GAMEPLAY_CREATOR(Explosion);
    QUORVIK_GAMEPLAY_CREATOR(WeaponPickup);
    QUORVIK_GAMEPLAY_CREATOR(WarningText);
    QUORVIK_GAMEPLAY_CREATOR(BackgroundPan);
    QUORVIK_GAMEPLAY_CREATOR(Cheats);
    QUORVIK_GAMEPLAY_CREATOR(SlotMachine);
    QUORVIK_GAMEPLAY_CREATOR(AimingArrow);
    QUORVIK_GAMEPLAY_CREATOR(DashEffect);
    QUORVIK_GAMEPLAY_CREATOR(JuggernautEffect);
    QUORVIK_GAMEPLAY_CREATOR(Asteroid);
    QUORVIK_GAMEPLAY_CREATOR(PowerupPickup);
    QUORVIK_GAMEPLAY_CREATOR(SlotController);
    QUORVIK_GAMEPLAY_CREATOR(BonusSlotManager);
    QUORVIK_GAMEPLAY_CREATOR(PersonalSlotController);
    QUORVIK_GAMEPLAY_CREATOR(BlockLights);
    QUORVIK_GAMEPLAY_CREATOR(CoinBall);
    QUORVIK_GAMEPLAY_CREATOR(ImpactEffect);
    QUORVIK_GAMEPLAY_CREATOR(AOEDamage);
    QUORVIK_GAMEPLAY_CREATOR(ChipController);
    QUORVIK_GAMEPLAY_CREATOR(RoundController);
    QUORVIK_GAMEPLAY_CREATOR(LobbyController);
    QUORVIK_GAMEPLAY_CREATOR(RoundText);
    QUORVIK_GAMEPLAY_CREATOR(RoundResults);
    QUORVIK_GAMEPLAY_CREATOR(Pulser);
    QUORVIK_GAMEPLAY_CREATOR(JoinText);
    QUORVIK_GAMEPLAY_CREATOR(TutorialText);
    QUORVIK_GAMEPLAY_CREATOR(SpineLight);
    QUORVIK_GAMEPLAY_CREATOR(LightPatternController);
    QUORVIK_GAMEPLAY_CREATOR(PersonalSlotSpawner);
    QUORVIK_GAMEPLAY_CREATOR(BonusSlotController);
    QUORVIK_GAMEPLAY_CREATOR(FollowTarget);
#undef QUORVIK_GAMEPLAY_CREATOR
  }

  void GameLogic::Update(float dt)
  {
    // Cleared before the engine check, so a frame without an engine reports zeros instead of the
    // previous frame's totals. GetDebugData hands out the address of this member, so the counts
    // change in place.
    m_statistics = Statistics();
    if (!g_Engine)
      return;
    // Handlers may create spaces; walk the list as it stood when the update began.
    std::vector<GameSpace *> spaces = g_Engine->GetSpaces();
    // The copy holds plain pointers, so a space in it has to stay alive until the cleanup loop at
    // the end has passed it.
    for (GameSpace *space : spaces)
    {
      if (!space->m_started)
        continue;
      // Pausing holds back LogicUpdate alone. With two started spaces, one of them paused,
      // LogicUpdate is called once, FrameUpdate twice, and m_spaces ends at 2.
      if (!space->GetPaused())
        space->GetHooks().Call(Events::LogicUpdate, dt);
      space->GetHooks().Call(Events::FrameUpdate, dt);
      ++m_statistics.m_spaces;
      m_statistics.m_objects += space->ObjectCount();
      m_statistics.m_components += space->ComponentCount();
    }
    // Once per frame, after every compiled handler of every space.
    lua_State *L = g_Engine->GetLuaState();
    // These calls do not look at any space's pause flag, so scripts get both hooks even while
    // every space is paused.
    LuaInterface::Call(L, "hook.Call", "LogicUpdate", dt);
    LuaInterface::Call(L, "hook.Call", "FrameUpdate", dt);
    LuaInterface::CallFunction(L, "gui.Update");
    LuaInterface::CallFunction(L, "uimenu.Update");
    // Cleanup waits for a loop of its own so that scripts and the handlers of other spaces have
    // finished with this frame's objects. The started flag is read afresh: a listed space that a
    // handler started during this frame is cleaned up although it received no hooks, while a space
    // created during the frame is not in the list and waits for the next one.
    for (GameSpace *space : spaces)
      if (space->m_started)
        space->Cleanup();
  }

  void GameLogic::ReceiveMessage(Message *message)
  {
    if (!message || !g_Engine)
      return;
    lua_State *L = g_Engine->GetLuaState();
    // Ids other than 3 and 4 are ignored. The first calls a plain Lua function, the second goes
    // through hook.Call and passes no arguments beyond the hook's name.
    if (message->m_id == 3)
      LuaInterface::CallFunction(L, "gui.Draw");
    else if (message->m_id == 4)
      LuaInterface::Call(L, "hook.Call", "PostDraw");
  }
}
