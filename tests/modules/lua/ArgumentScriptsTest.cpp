// Reading a bound call's arguments can run a script: a table given as a
// vector answers its missing fields through __index. Such a script may make
// thousands of objects, growing the pools and moving every object and
// component, or raise an error. The call must still reach the object its
// self (or an object argument) names now, and an error must not unwind
// through the engine. Under AddressSanitizer a stale address shows up as a
// report; in any build the write lands on the moved transform or is lost.
#include "LuaEngineFixture.h"

#include "components/transform/Transform.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "engine/math/Vec3.h"
#include "modules/functionbinding/Function.h"
#include "modules/lua/interface/LuaInterface.h"
#include "types/object/Archetype.h"

#include <string>

namespace Framework
{
  namespace
  {
    void PlaceTransform(GameComponent *component, const Vec3 &at)
    {
      if (auto *transform = dynamic_cast<Transform *>(component))
        transform->SetTranslation(at);
    }

    // A vector of (1, 2, 3) whose first field read makes `count` objects of
    // the "Platform" archetype in the space.
    const char *const s_growingVector = R"(
      function GrowingVector(space, count)
        local made = false
        local values = { x = 1, y = 2, z = 3 }
        return setmetatable({}, { __index = function(_, key)
          if not made then
            made = true
            for i = 1, count do space:CreateObject('Platform') end
          end
          return values[key]
        end })
      end
    )";

    bool Contains(const std::string &log, const char *text) { return log.find(text) != std::string::npos; }
  }

  class ArgumentScriptsTest : public LuaEngineTest
  {
  protected:
    void SetUp() override
    {
      LuaEngineTest::SetUp();
      Archetype &platform = g_Factory->CacheArchetype("Platform");
      platform.m_name = "Platform";
      platform.m_archetype = "Platform";
      platform.m_components[0] = g_Factory->GetCreator(0)->New();
      Run(s_growingVector);
      LuaInterface::CreateGlobalTable(L, "probe");
      LuaInterface::Publish<&PlaceTransform>(L, "Place", "probe");
      static Function bound = BindFunction<&PlaceTransform>();
      LuaInterface::BindFunction(L, &bound, "Bound", "probe");
      lua_settop(L, 0);
    }

    Vec3 TranslationAt(GameSpace *space, std::uint32_t index)
    {
      GameObject *object = space->GetObjectPool().GetAs<GameObject>(index);
      Transform *transform = object ? object->GetComponent<Transform>(EComponent::Transform) : nullptr;
      return transform ? transform->GetTranslation() : Vec3(-99, -99, -99);
    }
  };

  // The self of a method and an object argument of a published and of a run
  // time binding and the object of a member written from a script, each read
  // while the vector's script moves the space's pools from under them. The
  // first case is a script's frame hook as a game has it.
  TEST_F(ArgumentScriptsTest, ObjectsAreFoundAfterEveryArgumentIsRead)
  {
    const char *const calls[] = {
        "c:SetTranslation(v)",
        "probe.Place(c, v)",
        "probe.Bound(c, v)",
        "engine.SetVariable(c, _R.Transform.__members.m_translation, v)",
    };
    int n = 0;
    for (const char *call : calls)
    {
      std::string name = "probe" + std::to_string(n++);
      Run("hook.Add('LogicUpdate', 'probe', function() "
          "  hook.Remove('LogicUpdate', 'probe') "
          "  local space = engine.CreateSpace('" + name + "') "
          "  local object = space:CreateObject('Platform') "
          "  local c = object:GetComponent(ComponentDB.Transform) "
          "  local v = GrowingVector(space, 3000) " +
          std::string(call) +
          " end)");
      std::string log;
      ::testing::internal::CaptureStdout();
      Frame();
      log = ::testing::internal::GetCapturedStdout();
      GameSpace *space = m_engine->GetSpace(name.c_str());
      ASSERT_NE(space, nullptr) << call << "\n" << log;
      ASSERT_EQ(space->GetObjectPool().Count(), 3001u) << call << "\n" << log;
      Vec3 placed = TranslationAt(space, 0);
      EXPECT_EQ(placed.x, 1.0f) << call;
      EXPECT_EQ(placed.y, 2.0f) << call;
      EXPECT_EQ(placed.z, 3.0f) << call;
      Vec3 other = TranslationAt(space, 1);
      EXPECT_EQ(other.x, 0.0f) << call;
    }
  }

  // A vector whose __index raises: the error is logged, the field reads as
  // 0, and the script that made the call goes on.
  TEST_F(ArgumentScriptsTest, AnErrorWhileReadingAnArgumentStaysInTheScript)
  {
    GameSpace *space = m_engine->CreateSpace("world");
    SetHandle("h", MakeObject(space)->m_self);
    std::string log = Run(R"(
      local c = engine.GetSpace('world'):GetObject(h):GetComponent(ComponentDB.Transform)
      local bad = setmetatable({ y = 2 }, { __index = function(_, key) error('no field ' .. key) end })
      ok = pcall(function() c:SetTranslation(bad) end)
      after = true
    )");
    EXPECT_EQ(Eval("ok"), "true");
    EXPECT_EQ(Eval("after"), "true");
    EXPECT_TRUE(Contains(log, "Lua error:") && Contains(log, "no field x")) << log;
    Vec3 placed = TranslationAt(space, 0);
    EXPECT_EQ(placed.x, 0.0f);
    EXPECT_EQ(placed.y, 2.0f);
    EXPECT_EQ(placed.z, 0.0f);
  }
}
