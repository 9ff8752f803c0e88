#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/transform/Transform.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "modules/meta/TypeRegistry.h"
#include "types/object/GameComponent.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

// Components and registrations shared by the tests and the benchmarks of
// objects and spaces.
namespace Framework::Testing
{
  // Calls into components are written here as "<tag>.<call>" in order.
  inline std::vector<std::string> &Journal()
  {
    static std::vector<std::string> journal;
    return journal;
  }

  // A component that owns text, so a byte copy of it would corrupt the heap.
  class NamedComponent : public GameComponent
  {
  public:
    NamedComponent() = default;
    NamedComponent(const NamedComponent &) = default;
    NamedComponent(NamedComponent &&) = default;
    NamedComponent &operator=(const NamedComponent &) = default;
    ~NamedComponent() override
    {
      if (!m_tag.empty())
        Journal().push_back(m_tag + ".destroy");
    }
    void Initialize() override
    {
      if (!m_tag.empty())
        Journal().push_back(m_tag + ".initialize");
    }
    void Remove() override
    {
      if (!m_tag.empty())
        Journal().push_back(m_tag + ".remove");
    }

    std::string m_text;
    std::string m_tag;
    int m_value;  // never set by the constructor
    int m_unreflected = 0;
  };

  // Runs on the space's "LogicUpdate" and "FrameUpdate" and can destroy its owner.
  class TickComponent : public GameComponent
  {
  public:
    void Initialize() override
    {
      m_space->GetHooks().Connect("LogicUpdate", m_self, BindFunction<&TickComponent::OnLogic>());
      m_space->GetHooks().Connect("FrameUpdate", m_self, BindFunction<&TickComponent::OnFrame>());
    }
    void Remove() override
    {
      m_space->GetHooks().Disconnect("LogicUpdate", m_self);
      m_space->GetHooks().Disconnect("FrameUpdate", m_self);
    }
    void OnLogic(float dt)
    {
      ++m_logic;
      m_lastDt = dt;
      if (m_destroyOwner)
        if (GameObject *owner = GetOwner())
          owner->Destroy();
      if (!(m_watch == Handle::null))
        m_watchResolved = m_space->GetObject(m_watch) != nullptr;
    }
    void OnFrame(float) { ++m_frame; }

    int m_logic = 0;
    int m_frame = 0;
    float m_lastDt = 0.0f;
    bool m_destroyOwner = false;
    Handle m_watch = Handle::null;
    bool m_watchResolved = false;
  };

  // A member's offset in a class that is not standard-layout.
  template <typename C, typename M>
  std::uint32_t OffsetOf(M C::*member)
  {
    alignas(C) static unsigned char storage[sizeof(C)];
    const C *object = reinterpret_cast<const C *>(storage);
    return static_cast<std::uint32_t>(reinterpret_cast<const unsigned char *>(&(object->*member)) - storage);
  }

  // Gives the factory the test component types, in slots the real ones will
  // take: Transform 0, Sprite 2 (named), Camera 5 (tick), LuaComponent 71 (named).
  inline void RegisterTestComponents(Factory &factory)
  {
    TypeRegistry::RegisterType<int>("int", "__int_MT", true);
    TypeRegistry::RegisterType<std::string>("std::string", "__std::string_MT", false);
    TypeInfo *named = TypeRegistry::RegisterType<NamedComponent>("NamedComponent", "__NamedComponent_MT", false);
    if (named->GetMembers().empty())
    {
      named->AddMember(GET_TYPE(std::string), "m_text", OffsetOf(&NamedComponent::m_text), true, true, "Text",
                       Function(), Function());
      named->AddMember(GET_TYPE(int), "m_value", OffsetOf(&NamedComponent::m_value), true, true, "Value",
                       Function(), Function());
    }
    TypeRegistry::RegisterType<Transform>("Transform", "__Transform_MT", false);
    TypeRegistry::RegisterType<TickComponent>("TickComponent", "__TickComponent_MT", false);
    static ComponentCreatorType<Transform> transform(EComponent::Transform);
    static ComponentCreatorType<NamedComponent> sprite(EComponent::Sprite);
    static ComponentCreatorType<TickComponent> camera(EComponent::Camera);
    static ComponentCreatorType<NamedComponent> lua(EComponent::LuaComponent);
    factory.AddComponentCreator(&transform, GET_TYPE(Transform));
    factory.AddComponentCreator(&sprite, GET_TYPE(NamedComponent));
    factory.AddComponentCreator(&camera, GET_TYPE(TickComponent));
    factory.AddComponentCreator(&lua, GET_TYPE(NamedComponent));
  }
}
