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
    std::string space = SpaceName();
    unsigned owner = static_cast<unsigned>(m_owner);
    unsigned self = static_cast<unsigned>(m_self);
    LuaInterface::CallFunction(State(), "AttachComponentToObject", space.c_str(), owner, self, m_name.c_str());
    if (!m_loadCommand.empty())
      LuaInterface::CallFunction(State(), "DeserializeComponent", space.c_str(), owner, self, m_loadCommand.c_str());
  }

  void LuaComponent::Serialize()
  {
    std::string space = SpaceName();
    LuaInterface::CallFunction(State(), "SerializeComponent", space.c_str(), static_cast<unsigned>(m_owner),
                               static_cast<unsigned>(m_self), this);
  }

  void LuaComponent::Remove()
  {
    // An archetype's copy lives in no space and was never attached.
    if (m_space)
    {
      std::string space = SpaceName();
      LuaInterface::CallFunction(State(), "RemoveComponentFromGameObject", space.c_str(),
                                 static_cast<unsigned>(m_owner), static_cast<unsigned>(m_self));
    }
    m_name.clear();
    m_loadCommand.clear();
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
