/*
 * Binds C++ functions to the names scripts call them by, in two passes over one state. CreateState
 * runs the first before the interface script, so that script already finds the global functions
 * and tables. The second puts class methods into the metatables CreateMetatables made, after the
 * scripts have loaded. Publish hands each function to BindFunction, which stores a closure holding
 * the Function's address under the name.
 */
#include "modules/lua/interface/LuaInterface.h"
#include "modules/lua/interface/ScriptGate.h"

#include "components/audio/SoundEmitter.h"
#include "components/audio/SoundPlayer.h"
#include "components/combat/players/PlayerController.h"
#include "components/lua/LuaComponent.h"
#include "components/match/round/ChipController.h"
#include "components/match/round/Level1_Logic.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineLua.h"
#include "engine/factory/FactoryLua.h"
#include "modules/functionbinding/Function.h"
#include "systems/audio/AudioLua.h"
#include "systems/graphics/SurfaceLua.h"
#include "systems/input/InputLua.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

#include <lua5.2/lua.hpp>

namespace Framework
{
  namespace LuaInterface
  {
    namespace
    {
      // Publish takes its function as a template argument, so the conversion to unsigned int needs
      // a function of its own.
      unsigned int CurTimeMilliseconds() { return static_cast<unsigned int>(CurTime()); }
    }

    // BindFunction empties the whole Lua stack after filling a table, so a caller can keep nothing
    // on it across this call.
    void PublishFunctions(lua_State *L)
    {
      if (!L)
        return;
      // "engine" must be a table before the raw C function is set in it below: lua_setfield on nil
      // would raise, and CreateState makes this call unprotected.
      for (const char *table : {"engine", "surface", "audio", "factory"})
        CreateGlobalTable(L, table);
      lua_getglobal(L, "engine");
      // LogScriptError reads its arguments from the Lua stack itself, so it is set directly,
      // without the argument handling of a bound call.
      lua_pushcfunction(L, &LogScriptError);
      lua_setfield(L, -2, "LogError");
      lua_pop(L, 1);
      Publish<&EngineLua::Error>(L, "Error", "engine");
      Publish<&EngineLua::Quit>(L, "Quit", "engine");
      Publish<&EngineLua::GetSpace>(L, "GetSpace", "engine");
      Publish<&EngineLua::CreateSpace>(L, "CreateSpace", "engine");
      Publish<&EngineLua::RemoveSpace>(L, "RemoveSpace", "engine");
      Publish<&EngineLua::Wipe>(L, "Wipe", "engine");
      Publish<&EngineLua::GetComponent>(L, "GetComponent", "engine");
      Publish<&EngineLua::DestroyObject>(L, "DestroyObject", "engine");
      Publish<&EngineLua::SetVariable>(L, "SetVariable", "engine");
      Publish<&EngineLua::GetVariable>(L, "GetVariable", "engine");
      Publish<&EngineLua::SendComponentList>(L, "SendComponentList", "engine");
      Publish<&EngineLua::DateTime>(L, "DateTime", "engine");
      Publish<&EngineLua::ChangeLevel>(L, "ChangeLevel", "engine");
      PublishVolumeFunctions(L);
      PublishSurfaceTable(L);
      PublishPauseAll(L);
      PublishInputFunctions(L);
      PublishScreenSizeFunctions(L);
      // With no table named and no class behind the function, BindFunction makes it a global.
      Publish<&CurTimeMilliseconds>(L, "CurTime", nullptr);
      Publish<&FactoryLua::CreateObjectFromType>(L, "CreateObjectFromType", "factory");
    }

    // No table is named here, so BindFunction looks up the metatable of each method's class in the
    // registry; where there is none it asserts and skips that method. The stack is emptied on both
    // paths.
    void PublishMethods(lua_State *L)
    {
      if (!L)
        return;
      Publish<&Transform::SetTranslation>(L, "SetTranslation", nullptr);
      Publish<&Transform::SetRotation>(L, "SetRotation", nullptr);
      Publish<&Transform::SetScale>(L, "SetScale", nullptr);
      // The flag is not used; scripts mostly leave it out.
      Publish<&Transform::GetTranslation>(L, "GetTranslation", nullptr, 1);
      Publish<&Transform::GetRotation>(L, "GetRotation", nullptr, 1);
      Publish<&Transform::GetScale>(L, "GetScale", nullptr, 1);
      Publish<&SoundPlayer::PlayLoop>(L, "PlayLoop", nullptr);
      Publish<&SoundPlayer::StopLoop>(L, "StopLoop", nullptr);
      Publish<&LuaComponent::SendLoadCommand>(L, "SendLoadCommand", nullptr);
      Publish<&GameObject::Destroy>(L, "Destroy", nullptr);
      Publish<&GameObject::HasComponent>(L, "HasComponent", nullptr);
      // An auto template argument cannot choose between overloads, so the cast names the exact
      // signature to bind.
      Publish<static_cast<void (GameObject::*)(unsigned int) const>(&GameObject::GetComponent)>(L, "GetComponent",
                                                                                               nullptr);
      Publish<&GameSpace::MakeCopy>(L, "MakeCopy", nullptr);
      Publish<&GameSpace::CreateObject>(L, "CreateObject", nullptr);
      Publish<&GameSpace::GetObject>(L, "GetObject", nullptr);
      Publish<&GameSpace::SetPaused>(L, "SetPaused", nullptr);
      Publish<&GameSpace::Clear>(L, "Clear", nullptr);
      PublishInputMethods(L);
      Publish<&SoundEmitter::Play>(L, "Play", nullptr);
      Publish<&PlayerController::CurrentHealth>(L, "CurrentHealth", nullptr);
      Publish<&Level1_Logic::GetPlayerHealth>(L, "GetPlayerHealth", nullptr);
      Publish<&Level1_Logic::GetPlayerLives>(L, "GetPlayerLives", nullptr);
      Publish<&Level1_Logic::GetPlayerCoins>(L, "GetPlayerCoins", nullptr);
      Publish<&Level1_Logic::GetWinner>(L, "GetWinner", nullptr);
      Publish<&Level1_Logic::EndMatch>(L, "EndMatch", nullptr);
      Publish<&ChipController::GetPlayerChips>(L, "GetPlayerChips", nullptr);
    }
  }
}
