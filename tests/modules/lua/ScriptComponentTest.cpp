#include "modules/lua/LuaEngineFixture.h"

#include "components/lua/LuaComponent.h"
#include "types/object/Archetype.h"

namespace Framework
{
  namespace
  {
    // Script component types that write their life events into one list.
    class ScriptComponentTest : public LuaEngineTest
    {
    protected:
      void SetUp() override
      {
        LuaEngineTest::SetUp();
        Run(R"(
          events = {}
          for _, name in ipairs({ "A", "B", "C" }) do
            components.Register(name, {
              Attach = function(self) events[#events + 1] = "attach " .. self.name end,
              Remove = function(self) events[#events + 1] = "remove " .. self.name end,
            })
          end
        )");
        m_world = m_engine->CreateSpace("world");
      }

      std::string Events() { return Eval("table.concat(events, ',')"); }

      // An object of the space with a script component of each name, initialized.
      Handle MakeScripted(std::initializer_list<const char *> names)
      {
        Handle self = MakeObject(m_world)->m_self;
        for (const char *name : names)
        {
          auto *lua = static_cast<LuaComponent *>(m_world->CreateComponent(EComponent::LuaComponent));
          lua->m_name = name;
          m_world->GetObject(self)->AddComponent(lua);
        }
        m_world->GetObject(self)->Initialize();
        Run("events = {}");
        return self;
      }

      GameSpace *m_world = nullptr;
    };

    TEST_F(ScriptComponentTest, ApplyingAnArchetypeReusesTheScriptComponentOfTheSameName)
    {
      Handle self = MakeScripted({"A"});
      Archetype archetype;
      archetype.UpdateFromObject(*m_world->GetObject(self));
      archetype.ApplyToObject(*m_world->GetObject(self));
      GameObject *object = m_world->GetObject(self);
      ASSERT_EQ(object->m_luaComponents.size(), 1u);
      EXPECT_EQ(m_world->GetHandles().GetAs<LuaComponent>(object->m_luaComponents[0])->m_name, "A");

      // Another name is added beside it, and applying again adds nothing more.
      Handle other = MakeScripted({"B", "A"});
      archetype.ApplyToObject(*m_world->GetObject(other));
      archetype.ApplyToObject(*m_world->GetObject(other));
      EXPECT_EQ(m_world->GetObject(other)->m_luaComponents.size(), 2u);
      Handle bare = MakeScripted({"C"});
      archetype.ApplyToObject(*m_world->GetObject(bare));
      EXPECT_EQ(m_world->GetObject(bare)->m_luaComponents.size(), 2u);
    }

    TEST_F(ScriptComponentTest, DestroyedObjectRemovesItsScriptComponentsInListOrder)
    {
      Handle self = MakeScripted({"A", "B", "C"});
      m_world->GetObject(self)->Destroy();
      m_world->Cleanup();
      EXPECT_EQ(m_world->GetObject(self), nullptr);
      EXPECT_EQ(Events(), "remove A,remove B,remove C");
      EXPECT_EQ(m_world->GetComponentPool(EComponent::LuaComponent)->Count(), 0u);
    }

    TEST_F(ScriptComponentTest, ScriptComponentsAreFoundByTheirExactScriptName)
    {
      Handle self = MakeScripted({"B", "A", "A"});
      GameObject *object = m_world->GetObject(self);
      struct Case
      {
        const char *name;
        int index;
      };
      const Case cases[] = {{"B", 0}, {"A", 1}, {"a", -1}, {"A ", -1}, {"", -1}, {"C", -1}};
      for (const Case &c : cases)
      {
        EXPECT_EQ(object->GetLuaComponentIndex(c.name), c.index) << c.name;
        LuaComponent *found = object->GetLuaComponent(c.name);
        if (c.index < 0)
        {
          EXPECT_EQ(found, nullptr) << c.name;
          continue;
        }
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->m_self, object->m_luaComponents[static_cast<std::size_t>(c.index)]);
        EXPECT_EQ(found->m_name, c.name);
      }
      // A component whose handle no longer resolves is passed over.
      m_world->DestroyComponent(object->GetLuaComponent("B"));
      EXPECT_EQ(object->GetLuaComponentIndex("B"), -1);
      EXPECT_EQ(object->GetLuaComponentIndex("A"), 1);
    }
  
    // A level's worth of objects whose script components leave tables with a
    // finalizer that fails: the collector runs those at whatever allocation
    // takes its step, the engine's own look for each script among them (the
    // last thing each Attach does is to grow a table, which allocates
    // without taking a step). Each failure is a Lua error line of the log;
    // the load goes on to the end. In a child process, which answers what it
    // found.
    TEST_F(ScriptComponentTest, FinalizersThatFailLeaveTheLevelLoadGoingOn)
    {
      Run(R"(
        attached = {}
        components.Register('Litter', {
          Attach = function(self)
            for i = 1, 4 do
              setmetatable({}, { __gc = function() error('finalizer \27[31mfails', 0) end })
            end
            attached[#attached + 1] = self.self
          end,
        })
      )");
      EXPECT_EXIT(
          {
            ::testing::internal::CaptureStdout();
            for (int i = 0; i < 3000; ++i)
            {
              Handle self = MakeObject(m_world)->m_self;
              auto *lua = static_cast<LuaComponent *>(m_world->CreateComponent(EComponent::LuaComponent));
              lua->m_name = "Litter";
              m_world->GetObject(self)->AddComponent(lua);
              m_world->GetObject(self)->Initialize();
            }
            lua_gc(L, LUA_GCSTOP, 0);
            std::string log = ::testing::internal::GetCapturedStdout();
            bool reported = log.find("Lua error: error in __gc metamethod (finalizer \\x1b[31mfails)") != std::string::npos;
            bool raw = log.find('\x1b') != std::string::npos;
            std::exit(m_world->ObjectCount() >= 3000 && reported && !raw ? 0 : 2);
          },
          testing::ExitedWithCode(0), "");
    }
}
}
