#pragma once

#include <string>

namespace Framework
{
  class Message;

  // One long-lived module of the engine, driven once at start-up, once per frame,
  // at every broadcast and once at shutdown, in the order systems were added.
  class ISystem
  {
  public:
    virtual void RegisterComponents() {}
    virtual void Initialize() {}
    virtual void Update(float dt) = 0;
    virtual void ReceiveMessage(Message *) {}
    virtual std::string GetName() = 0;
    virtual void Shutdown() {}
    virtual void *GetDebugData() { return nullptr; }
    virtual ~ISystem() = default;
  };
}
