#include "components/lua/LuaComponent.h"

#include "engine/core/Engine.h"
#include "engine/debug/LogQuote.h"
#include "engine/debug/TraceLog.h"
#include "modules/lua/interface/CollectorPause.h"
#include "modules/lua/interface/LuaInterface.h"
#include "modules/serializer/Serializer.h"
#include "types/space/GameSpace.h"

#include <lua5.2/lua.hpp>

namespace Framework
{
  namespace
  {
    lua_State *State() { return g_Engine ? g_Engine->GetLuaState() : nullptr; }

    // True when the scripts' table of script components ("components.types")
    // is a plain table without the name. The table is read raw, and the
    // collector waits meanwhile (pushing the name may run a step, and a step
    // the scripts' finalizers), so no script runs and nothing is raised
    // through the engine's frames; a table with a metatable may make its
    // entries on demand and is left to the scripts to answer.
    bool NoScriptNamed(lua_State *L, const std::string &name)
    {
      // Five values at most are pushed here.
      if (!L || !lua_checkstack(L, 6))
        return false;
      LuaInterface::CollectorPause pause(L);
      const int top = lua_gettop(L);
      bool missing = false;
      lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
      lua_pushliteral(L, "components");
      lua_rawget(L, -2);
      if (lua_istable(L, -1))
      {
        lua_pushliteral(L, "types");
        lua_rawget(L, -2);
        if (lua_istable(L, -1) && !lua_getmetatable(L, -1))
        {
          lua_pushlstring(L, name.data(), name.size());
          lua_rawget(L, -2);
          missing = lua_isnil(L, -1);
        }
      }
      lua_settop(L, top);
      return missing;
    }
  }

  std::string LuaComponent::SpaceName() const { return m_space ? m_space->GetName() : std::string(); }

  void LuaComponent::Initialize()
  {
    // The script's "Attach" may make objects with script components, which
    // moves this one in its pool: nothing of it is read after the call.
    std::string space = SpaceName();
    std::string loadCommand = m_loadCommand;
    std::string name = m_name;
    unsigned owner = static_cast<unsigned>(m_owner);
    unsigned self = static_cast<unsigned>(m_self);
    // A file can name a script that is not there in every block it holds:
    // the line is counted with the file's other repeated lines (and written
    // every time outside a file read, as the script itself would).
    if (NoScriptNamed(State(), name))
    {
      g_Serializer.Repeated(TRACE_WARNING, "script components of no script",
                            "AttachComponentToObject: no script component named %s", LogQuote(name).c_str());
      return;
    }
    LuaInterface::CallFunction(State(), "AttachComponentToObject", space.c_str(), owner, self, name.c_str());
    if (!loadCommand.empty())
      LuaInterface::CallFunction(State(), "DeserializeComponent", space.c_str(), owner, self, loadCommand.c_str());
  }

  void LuaComponent::Serialize()
  {
    std::string space = SpaceName();
    LuaInterface::CallFunction(State(), "SerializeComponent", space.c_str(), static_cast<unsigned>(m_owner),
                               static_cast<unsigned>(m_self), this);
  }

  void LuaComponent::Remove()
  {
    LuaComponent *current = this;
    // An archetype's copy lives in no space and was never attached.
    if (GameSpace *space = m_space)
    {
      std::string name = space->GetName();
      Handle self = m_self;
      LuaInterface::CallFunction(State(), "RemoveComponentFromGameObject", name.c_str(),
                                 static_cast<unsigned>(m_owner), static_cast<unsigned>(self));
      // The script's "Remove" may have moved this component in its pool.
      if (!(self == Handle::null))
      {
        current = static_cast<LuaComponent *>(space->GetHandles().GetAs<GameComponent>(self));
        if (!current)
          return;
      }
    }
    current->m_name.clear();
    current->m_loadCommand.clear();
  }

  LuaComponent &LuaComponent::operator=(const LuaComponent &other)
  {
    if (this != &other)
    {
      m_name = other.m_name;
      m_loadCommand = other.m_loadCommand;
    }
    return *this;
  }

  GameComponent &LuaComponent::operator=(const GameComponent &other)
  {
    if (other.m_componentType == EComponent::LuaComponent)
      *this = static_cast<const LuaComponent &>(other);
    return *this;
  }
}
