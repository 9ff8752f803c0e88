// Archetypes make every object after the first by copying their stored
// components through the type records. A component class whose record copies
// nothing (no copy assignment of its own) would make every second coin, bullet
// or join text with default members: a sprite without its texture.
#include "GameplayFixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "modules/meta/Member.h"
#include "modules/meta/TypeRegistry.h"

namespace Framework::Testing
{
  namespace
  {
    class ComponentCopy : public GameplayTest
    {
    protected:
      GameplayOptions Options() const override
      {
        GameplayOptions options;
        options.m_graphics = true;
        return options;
      }
    };

    // A value of a plain member type that no constructor gives by default.
    bool Probe(const TypeInfo *type, void *where)
    {
      if (type == GET_TYPE(std::string))
        *static_cast<std::string *>(where) = "copy probe";
      else if (type == GET_TYPE(int))
        *static_cast<int *>(where) = 12345;
      else if (type == GET_TYPE(unsigned int))
        *static_cast<unsigned int *>(where) = 54321u;
      else if (type == GET_TYPE(float))
        *static_cast<float *>(where) = 1234.5f;
      else
        return false;
      return true;
    }

    bool Same(const TypeInfo *type, const void *a, const void *b)
    {
      if (type == GET_TYPE(std::string))
        return *static_cast<const std::string *>(a) == *static_cast<const std::string *>(b);
      return std::memcmp(a, b, type->Size()) == 0;
    }
  }

  TEST_F(ComponentCopy, EveryComponentRecordCopiesItsPlainMembers)
  {
    std::vector<std::string> lost;
    int checked = 0;
    for (int slot = 0; slot < LUA_COMPONENT_TYPE; ++slot)
    {
      const auto kind = static_cast<EComponent>(slot);
      const TypeInfo *type = m_engine->m_factory.GetComponentType(kind);
      if (!type || !type->Copy)
        continue;
      testing::internal::CaptureStdout();
      GameComponent *source = Space()->CreateComponent(kind);
      const Handle sourceHandle = source ? source->m_self : Handle::null;
      GameComponent *target = Space()->CreateComponent(kind);
      testing::internal::GetCapturedStdout();
      source = static_cast<GameComponent *>(Space()->GetHandles().Get(sourceHandle));
      if (!source || !target)
        continue;
      std::vector<const Member *> probed;
      for (const Member &member : type->GetMembers())
        if (member.m_type && Probe(member.m_type, reinterpret_cast<char *>(source) + member.m_offset))
          probed.push_back(&member);
      if (probed.empty())
        continue;
      ++checked;
      type->Copy(target, source);
      for (const Member *member : probed)
        if (!Same(member->m_type, reinterpret_cast<char *>(source) + member->m_offset,
                  reinterpret_cast<char *>(target) + member->m_offset))
          lost.push_back(type->NameString() + "::" + member->m_name);
    }
    EXPECT_GT(checked, 20) << "the graphics, gameplay and match components are registered";
    EXPECT_TRUE(lost.empty()) << "members a copy drops, first: " << (lost.empty() ? "" : lost.front())
                              << " (" << lost.size() << " in all)";
    for (const std::string &name : lost)
      ADD_FAILURE() << name;
  }
}
