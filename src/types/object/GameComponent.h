#pragma once

#include "modules/meta/Enums.h"
#include "types/object/Generic.h"

namespace Framework
{
  class GameObject;
  class TypeInfo;

  // The base of every component. Components live in their space's pool of their
  // type (single inheritance from this class, so the pool slot is the component)
  // and reach their owner and siblings through handles, resolved at every use.
  class GameComponent : public Generic
  {
  public:
    GameComponent() : Generic(EGenerics::GameComponent) {}
    GameComponent(const GameComponent &) = default;
    GameComponent(GameComponent &&) = default;
    ~GameComponent() override = default;

    // Connects hooks and finds siblings once the owner is set.
    void Initialize() override {}
    // Disconnects hooks before destruction; runs at most once.
    virtual void Remove() {}

    // Member by member through the type's reflected members.
    virtual bool operator==(const GameComponent &other) const;
    virtual GameComponent &operator=(const GameComponent &other);

    // Null when the owner handle does not resolve.
    GameObject *GetOwner() const;
    EComponent GetType() const { return m_componentType; }

    Handle m_owner = Handle::null;
    EComponent m_componentType = EComponent::Transform;
    const TypeInfo *m_typeInfo = nullptr;
    bool m_removed = false;
  };
}
