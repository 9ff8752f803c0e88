#include "components/lua/LuaComponent.h"

#include "engine/core/Engine.h"
#include "modules/lua/interface/LuaInterface.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    lua_State *State() { return g_Engine ? g_Engine->GetLuaState() : nullptr; }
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
