#pragma once

#include <string>

#include "types/object/GameComponent.h"

namespace Framework
{
  // A component whose behaviour lives in a script. The engine side carries the
  // script type's name and the state text it last saved, and tells the
  // scripts of its life events by space name, owner handle and own handle.
  class LuaComponent : public GameComponent
  {
  public:
    LuaComponent() = default;
    LuaComponent(const LuaComponent &) = default;
    LuaComponent(LuaComponent &&) = default;
    ~LuaComponent() override = default;

    void Initialize() override;
    void Remove() override;
    // Asks the script for the state text that is to be saved.
    virtual void Serialize();

    LuaComponent &operator=(const LuaComponent &other);
    GameComponent &operator=(const GameComponent &other) override;

    // Scripts hand over the state to save while answering Serialize.
    void SendLoadCommand(const char *text) { m_loadCommand = text ? text : ""; }

    std::string m_name;
    std::string m_loadCommand;

  private:
    std::string SpaceName() const;
  };
}
