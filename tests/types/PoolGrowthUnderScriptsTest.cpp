// Scripts that make objects while the engine is in the middle of creating,
// initializing, saving or removing another one. With the object pool (and
// the script component pool) exactly full, each such creation grows the
// pools and moves every object and component; the engine must find what it
// was working on again by handle. Run under AddressSanitizer, any stale
// pointer shows up as a report.
#include "modules/lua/LuaEngineFixture.h"

#include "components/lua/LuaComponent.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "modules/meta/TypeInfo.h"
#include "modules/serializer/file/File.h"
#include "support/FileRoutes.h"
#include "types/object/Archetype.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace Framework
{
  namespace
  {
    // The script component: each life event makes one object of the
    // "Scripted" archetype while its flag is set, then clears the flag
    // (unless the flag is "always").
    const char *const s_spawner = R"(
      made = 0
      spawn = {}
      spaces = {}
      local function Make(space, event)
        local flag = spawn[event]
        if not flag then return end
        if flag ~= 'always' then spawn[event] = nil end
        -- A space being removed is no longer found by name; its reference still works.
        spaces[space] = spaces[space] or engine.GetSpace(space)
        local object = spaces[space]:CreateObject('Scripted')
        if object then made = made + 1 end
      end
      components.Register('Spawner', {
        Attach = function(self) Make(self.space, 'attach') end,
        Remove = function(self) Make(self.space, 'remove') end,
        Serialize = function(self) Make(self.space, 'serialize') return 'kept state' end,
      })
      hook.Add('GameObjectRemoved', 'spawner', function(space, object) Make(space, 'removed') end)
    )";

    std::string ReadAll(const std::filesystem::path &path)
    {
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }
  }

  class PoolGrowthUnderScriptsTest : public LuaEngineTest
  {
  public:
    // The steps of the case table reach the fixture from outside it.
    using LuaEngineTest::Eval;
    using LuaEngineTest::Run;

    void SetUp() override
    {
      LuaEngineTest::SetUp();
      Run(s_spawner);
      // An object with a transform and one script component.
      Archetype &scripted = g_Factory->CacheArchetype("Scripted");
      scripted.m_name = "Scripted";
      scripted.m_archetype = "Scripted";
      scripted.m_components[0] = g_Factory->GetCreator(0)->New();
      auto *lua = static_cast<LuaComponent *>(g_Factory->GetCreator(LUA_COMPONENT_TYPE)->New());
      lua->m_name = "Spawner";
      scripted.m_luaComponents.push_back(lua);
      m_space = m_engine->CreateSpace("world");
    }

    // Objects of the archetype until the space holds `count`.
    void Fill(std::uint32_t count)
    {
      while (m_space->GetObjectPool().Count() < count)
      {
        GameObject *object = g_Factory->LoadObjectFromArchetype(m_space, "Scripted");
        ASSERT_NE(object, nullptr);
        m_handles.push_back(object->m_self);
      }
    }

    // Every object the test made still resolves, to an object of its own
    // handle with its transform and script component, and the scripts know
    // of each script component.
    void ExpectAllResolve()
    {
      for (Handle handle : m_handles)
      {
        GameObject *object = m_space->GetObject(handle);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_self, handle);
        EXPECT_NE(object->GetComponentOfType(EComponent::Transform), nullptr);
        ASSERT_EQ(object->m_luaComponents.size(), 1u);
        auto *lua = static_cast<LuaComponent *>(m_space->GetHandles().GetAs<GameComponent>(object->m_luaComponents[0]));
        ASSERT_NE(lua, nullptr);
        EXPECT_EQ(lua->m_name, "Spawner");
      }
      // Every script component in the space is attached on the script side.
      std::uint32_t scripts = m_space->GetComponentPool(EComponent::LuaComponent)->Count();
      EXPECT_EQ(Eval("(function() local n = 0 for owner, list in pairs(components.live.world or {}) do "
                     "for _ in pairs(list) do n = n + 1 end end return n end)()"),
                std::to_string(scripts));
    }

    GameSpace *m_space = nullptr;
    std::vector<Handle> m_handles;
  };

  TEST_F(PoolGrowthUnderScriptsTest, ScriptsMakeObjectsWhileTheFullPoolsAreInUse)
  {
    const std::uint32_t capacity = GameSpace::s_initialCapacity;
    struct Case
    {
      const char *event;
      // Objects in the space when the step runs.
      std::uint32_t before;
      // Objects in the space afterwards.
      std::uint32_t after;
      std::function<void(PoolGrowthUnderScriptsTest &)> step;
    };
    const Case cases[] = {
        // The last free place is taken by an object whose script makes another when it attaches.
        {"attach", capacity - 1, capacity + 1,
         [](PoolGrowthUnderScriptsTest &t) {
           GameObject *object = g_Factory->LoadObjectFromArchetype(t.m_space, "Scripted");
           ASSERT_NE(object, nullptr);
           EXPECT_EQ(t.m_space->GetObject(object->m_self), object);
           t.m_handles.push_back(object->m_self);
         }},
        // The same, made by a script.
        {"attach", capacity - 1, capacity + 1,
         [](PoolGrowthUnderScriptsTest &t) {
           t.Run("first = engine.GetSpace('world'):CreateObject('Scripted')\n"
                 "firstWhole = first:HasComponent(ComponentDB.Transform)");
           EXPECT_EQ(t.Eval("firstWhole"), "true");
         }},
        // An object of the full pool is removed; its script component's Remove makes one.
        {"remove", capacity, capacity,
         [](PoolGrowthUnderScriptsTest &t) {
           t.m_space->GetObject(t.m_handles.front())->Destroy();
           t.m_handles.erase(t.m_handles.begin());
           t.m_space->Cleanup();
         }},
        // The same, from a "GameObjectRemoved" hook of the scripts.
        {"removed", capacity, capacity,
         [](PoolGrowthUnderScriptsTest &t) {
           t.m_space->GetObject(t.m_handles.back())->Destroy();
           t.m_handles.pop_back();
           t.m_space->Cleanup();
         }},
        // Removing the script component on its own.
        {"remove", capacity, capacity + 1,
         [](PoolGrowthUnderScriptsTest &t) {
           Handle handle = t.m_handles[capacity / 2];
           t.m_space->GetObject(handle)->RemoveLuaComponent(0);
           EXPECT_TRUE(t.m_space->GetObject(handle)->m_luaComponents.empty());
           t.m_handles.erase(t.m_handles.begin() + capacity / 2);
         }},
        // The object is written out and its script asked for its state.
        {"serialize", capacity, capacity + 1,
         [](PoolGrowthUnderScriptsTest &t) {
           std::filesystem::path path = std::filesystem::temp_directory_path() / "quorvik_pool_growth_object.txt";
           {
             File file;
             ASSERT_TRUE(TestSupport::OpenToWrite(file, path.string()));
             GameObject *object = t.m_space->GetObject(t.m_handles.front());
             GET_TYPE(GameObject)->Serialize(&file, Variable(GET_TYPE(GameObject), object));
           }
           std::string text = ReadAll(path);
           std::filesystem::remove(path);
           EXPECT_NE(text.find("\"kept state\""), std::string::npos) << text;
           EXPECT_NE(text.find("Transform"), std::string::npos) << text;
         }},
        // An archetype is taken from the object (its script is asked for its state).
        {"serialize", capacity, capacity + 1,
         [](PoolGrowthUnderScriptsTest &t) {
           Archetype copy;
           copy.UpdateFromObject(*t.m_space->GetObject(t.m_handles.back()));
           EXPECT_EQ(copy.m_name, "Scripted");
           ASSERT_EQ(copy.m_luaComponents.size(), 1u);
           EXPECT_EQ(static_cast<LuaComponent *>(copy.m_luaComponents[0])->m_loadCommand, "kept state");
         }},
        // The archetype is applied again to every object made from it.
        {"attach", capacity, capacity + 1,
         [](PoolGrowthUnderScriptsTest &t) {
           t.Run("components.live.world = nil");
           g_Factory->UpdateObjectsFromArchetype(t.m_space, "Scripted");
         }},
    };
    for (const Case &c : cases)
    {
      SCOPED_TRACE(std::string(c.event) + " with " + std::to_string(c.before) + " objects");
      Fill(c.before);
      ASSERT_EQ(m_space->GetObjectPool().Count(), c.before);
      ASSERT_EQ(m_space->GetObjectPool().Capacity(), capacity);
      Run(std::string("made = 0 spawn['") + c.event + "'] = true");
      c.step(*this);
      EXPECT_EQ(Eval("made"), "1");
      EXPECT_EQ(m_space->GetObjectPool().Count(), c.after);
      EXPECT_GT(m_space->GetObjectPool().Capacity(), capacity);
      ExpectAllResolve();
      // The next case starts from a fresh space whose pools are at their first size.
      Run("spawn = {} spaces = {}");
      m_space->Destroy();
      m_engine->RemoveQueuedSpaces();
      m_handles.clear();
      m_space = m_engine->CreateSpace("world");
    }
  }

  TEST_F(PoolGrowthUnderScriptsTest, AClearedSpaceEmptiesWhileItsScriptsKeepMakingObjects)
  {
    Fill(10);
    Run("spaces.world = engine.GetSpace('world') spawn.remove = 'always'");
    std::string log = Run("engine.GetSpace('world'):Clear()");
    ::testing::internal::CaptureStdout();
    m_space->Destroy();
    m_engine->RemoveQueuedSpaces();
    log += ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(m_engine->GetSpace("world"), nullptr);
    EXPECT_NE(log.find("keep making objects while it is cleared"), std::string::npos) << log;
    Run("spawn = {}");
  }
}
