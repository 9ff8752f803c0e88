#pragma once

#include "components/lua/LuaComponent.h"
#include "engine/core/Engine.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/physics/VantorPhysics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"
#include "support/LuaEval.h"

#include <gtest/gtest.h>
#include <lua5.2/lua.hpp>

#include <string>

namespace Framework
{
  // A real engine (physics and game logic, so the transform, the colliders
  // and Lua components have creators) with its Lua state built from the
  // shipped scripts, run from the repository root.
  class LuaEngineTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      g_WindowActive = true;
      m_engine = new Engine();
      m_engine->AddSystem(new VantorPhysics());
      m_engine->AddSystem(new GameLogic());
      ::testing::internal::CaptureStdout();
      m_engine->Initialize();
      ::testing::internal::GetCapturedStdout();
      L = m_engine->GetLuaState();
      ASSERT_NE(L, nullptr);
    }

    void TearDown() override
    {
      m_engine->Shutdown();
      delete m_engine;
    }

    // Runs a chunk; returns what it printed and reported.
    std::string Run(const std::string &code)
    {
      ::testing::internal::CaptureStdout();
      ::testing::internal::CaptureStderr();
      if (luaL_dostring(L, code.c_str()) != LUA_OK)
      {
        ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << code;
      }
      lua_settop(L, 0);
      std::string out = ::testing::internal::GetCapturedStdout();
      return out + ::testing::internal::GetCapturedStderr();
    }

    std::string Eval(const std::string &expression) { return Testing::LuaEval(L, expression); }

    // An initialized object of the space with a transform.
    GameObject *MakeObject(GameSpace *space)
    {
      GameObject *object = space->CreateEmptyObject();
      Handle self = object->m_self;
      GameComponent *transform = space->CreateComponent(EComponent::Transform);
      space->GetObject(self)->AddComponent(transform);
      space->GetObject(self)->Initialize();
      return space->GetObject(self);
    }

    // A handle as the script global of the name, in Lua's integer form.
    void SetHandle(const char *name, Handle handle)
    {
      lua_pushinteger(L, static_cast<lua_Integer>(static_cast<std::int32_t>(handle)));
      lua_setglobal(L, name);
    }

    // A script component of the registered name on a new object of the
    // space; the object's handle and the component's are the script
    // globals `owner` and `self`.
    void AttachScriptComponent(GameSpace *space, const char *name)
    {
      GameObject *object = MakeObject(space);
      const Handle owner = object->m_self;
      auto *script = static_cast<LuaComponent *>(space->CreateComponent(EComponent::LuaComponent));
      script->m_name = name;
      const Handle self = script->m_self;
      space->GetObject(owner)->AddComponent(script);
      space->GetObject(owner)->Initialize();
      SetHandle("owner", owner);
      SetHandle("self", self);
    }

    void Frame() { m_engine->Update(); }

    Engine *m_engine = nullptr;
    lua_State *L = nullptr;
  };
}
