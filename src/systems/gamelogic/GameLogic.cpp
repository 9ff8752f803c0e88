#include "systems/gamelogic/GameLogic.h"

#include "components/audio/SoundEmitter.h"
#include "components/combat/PlayerController.h"
#include "components/combat/CombatTypes.h"
#include "components/graphics/SpineLight.h"
#include "components/input/GamePad.h"
#include "components/lua/LuaComponent.h"
#include "components/match/ChipController.h"
#include "components/match/MatchRows.h"
#include "components/match/SlotRows.h"
#include "components/match/Level1_Logic.h"
#include "components/match/LightTypes.h"
#include "components/match/MatchWiring.h"
#include "components/match/RoundController.h"
#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "modules/lua/interface/LuaInterface.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  GameLogic *g_GameLogic = nullptr;

  GameLogic::GameLogic() { g_GameLogic = this; }

  GameLogic::~GameLogic()
  {
    if (g_GameLogic == this)
      g_GameLogic = nullptr;
  }

  void GameLogic::RegisterComponents()
  {
    // The gameplay components register here, in their fixed order, as each is built.
    if (!g_Factory)
      return;
    static ComponentCreatorType<GamePad> gamePadCreator(EComponent::GamePad);
    g_Factory->AddComponentCreator(&gamePadCreator, GET_TYPE(GamePad));
    static ComponentCreatorType<PlayerController> playerControllerCreator(EComponent::PlayerController);
    g_Factory->AddComponentCreator(&playerControllerCreator, GET_TYPE(PlayerController));
    static ComponentCreatorType<Level1_Logic> levelLogicCreator(EComponent::Level1_Logic);
    g_Factory->AddComponentCreator(&levelLogicCreator, GET_TYPE(Level1_Logic));
    // The audio system registers the emitter again; the later registration wins.
    static ComponentCreatorType<SoundEmitter> soundEmitterCreator(EComponent::SoundEmitter);
    g_Factory->AddComponentCreator(&soundEmitterCreator, GET_TYPE(SoundEmitter));
    static ComponentCreatorType<ChipController> chipControllerCreator(EComponent::ChipController);
    g_Factory->AddComponentCreator(&chipControllerCreator, GET_TYPE(ChipController));
    static ComponentCreatorType<RoundController> roundControllerCreator(EComponent::RoundController);
    g_Factory->AddComponentCreator(&roundControllerCreator, GET_TYPE(RoundController));
    MatchRows::RegisterCreators(*g_Factory);
    SlotRows::RegisterCreators(*g_Factory);
    static ComponentCreatorType<LuaComponent> luaComponentCreator(EComponent::LuaComponent);
    g_Factory->AddComponentCreator(&luaComponentCreator, GET_TYPE(LuaComponent));
    CombatTypes::RegisterCreators(*g_Factory);
    InstallMatchPlayerSeams();
    static ComponentCreatorType<SpineLight> spineLightCreator(EComponent::SpineLight);
    g_Factory->AddComponentCreator(&spineLightCreator, GET_TYPE(SpineLight));
    LightTypes::RegisterCreators(*g_Factory);
  }

  void GameLogic::Update(float dt)
  {
    m_statistics = Statistics();
    if (!g_Engine)
      return;
    // Handlers may create spaces; walk the list as it stood when the update began.
    std::vector<GameSpace *> spaces = g_Engine->GetSpaces();
    for (GameSpace *space : spaces)
    {
      if (!space->m_started)
        continue;
      if (!space->GetPaused())
        space->GetHooks().Call(Events::LogicUpdate, dt);
      space->GetHooks().Call(Events::FrameUpdate, dt);
      ++m_statistics.m_spaces;
      m_statistics.m_objects += space->ObjectCount();
      m_statistics.m_components += space->ComponentCount();
    }
    // Once per frame, after every compiled handler of every space.
    lua_State *L = g_Engine->GetLuaState();
    LuaInterface::Call(L, "hook.Call", "LogicUpdate", dt);
    LuaInterface::Call(L, "hook.Call", "FrameUpdate", dt);
    LuaInterface::CallFunction(L, "gui.Update");
    LuaInterface::CallFunction(L, "uimenu.Update");
    for (GameSpace *space : spaces)
      if (space->m_started)
        space->Cleanup();
  }

  void GameLogic::ReceiveMessage(Message *message)
  {
    if (!message || !g_Engine)
      return;
    lua_State *L = g_Engine->GetLuaState();
    if (message->m_id == 3)
      LuaInterface::CallFunction(L, "gui.Draw");
    else if (message->m_id == 4)
      LuaInterface::Call(L, "hook.Call", "PostDraw");
  }
}
