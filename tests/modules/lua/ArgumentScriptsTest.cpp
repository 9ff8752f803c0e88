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

    // The first object's translation, set to what a failed call must leave.
    void PlaceFirst(GameSpace *space)
    {
      GameObject *object = space->GetObjectPool().GetAs<GameObject>(0);
      PlaceTransform(object->GetComponent<Transform>(EComponent::Transform), Vec3(5, 6, 7));
    }

    void ExpectFirstUnchanged(GameSpace *space, const char *call)
    {
      Vec3 placed = TranslationAt(space, 0);
      EXPECT_EQ(placed.x, 5.0f) << call;
      EXPECT_EQ(placed.y, 6.0f) << call;
      EXPECT_EQ(placed.z, 7.0f) << call;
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

  // The calls of a vector argument, each with `v` as the vector and `c` as
  // the transform: a method, a published and a run time binding, and a
  // member written from a script.
  const char *const s_vectorCalls[] = {
      "c:SetTranslation(v)",
      "probe.Place(c, v)",
      "probe.Bound(c, v)",
      "engine.SetVariable(c, _R.Transform.__members.m_translation, v)",
  };

  int LineCount(const std::string &log)
  {
    int lines = 0;
    for (char each : log)
      lines += each == '\n';
    return lines;
  }

  // A vector whose __index raises: the call ends as a Lua error of the
  // calling script, which its pcall catches, and the transform keeps what it
  // had. The script goes on after the pcall.
  TEST_F(ArgumentScriptsTest, AFieldThatRaisesEndsTheCallAsAnErrorOfTheScript)
  {
    GameSpace *space = m_engine->CreateSpace("world");
    SetHandle("h", MakeObject(space)->m_self);
    for (const char *call : s_vectorCalls)
    {
      PlaceFirst(space);
      std::string log = Run(std::string(R"(
        local c = engine.GetSpace('world'):GetObject(h):GetComponent(ComponentDB.Transform)
        local v = setmetatable({ y = 2 }, { __index = function(_, key) error('boom at ' .. key) end })
        ok, err = pcall(function() )") + call + R"( end)
        after = true
      )");
      EXPECT_EQ(Eval("ok"), "false") << call << "\n" << log;
      EXPECT_TRUE(Contains(Eval("err"), "boom at x")) << call << ": " << Eval("err");
      EXPECT_EQ(Eval("after"), "true") << call;
      EXPECT_FALSE(Contains(log, "Lua error")) << call << "\n" << log;
      ExpectFirstUnchanged(space, call);
    }
  }

  // Uncaught, the error ends the script that made the call (a frame hook
  // here), which is reported once, on a line of its own.
  TEST_F(ArgumentScriptsTest, AnUncaughtFieldErrorIsLoggedOnce)
  {
    GameSpace *space = m_engine->CreateSpace("world");
    SetHandle("h", MakeObject(space)->m_self);
    Run(R"(
      hook.Add('LogicUpdate', 'probe', function()
        hook.Remove('LogicUpdate', 'probe')
        local c = engine.GetSpace('world'):GetObject(h):GetComponent(ComponentDB.Transform)
        c:SetTranslation(setmetatable({}, { __index = function() error('boom') end }))
        reached = true
      end)
    )");
    ::testing::internal::CaptureStdout();
    Frame();
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Eval("reached"), "nil");
    std::size_t first = log.find("boom");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("boom", first + 1), std::string::npos) << log;
    EXPECT_EQ(LineCount(log), 1) << log;
  }

  // A vector whose __index makes the same call with the same vector: the
  // recursion ends at Lua's C stack limit, and that error ends every call
  // on the way back, once each. The script counts the reads and gives up
  // after many more than the recursion is deep, so a reader that went on to
  // the next field after an error (about 3^100 reads) still ends.
  TEST_F(ArgumentScriptsTest, AVectorThatMakesTheSameCallEndsAtTheStackLimit)
  {
    GameSpace *space = m_engine->CreateSpace("world");
    SetHandle("h", MakeObject(space)->m_self);
    for (const char *call : s_vectorCalls)
    {
      PlaceFirst(space);
      std::string log = Run(std::string(R"(
        reads = 0
        local c = engine.GetSpace('world'):GetObject(h):GetComponent(ComponentDB.Transform)
        local v
        v = setmetatable({}, { __index = function()
          reads = reads + 1
          if reads > 10000 then error('too many reads') end
          )") + call + R"(
          return 2
        end })
        ok, err = pcall(function() )" + call + R"( end)
      )");
      EXPECT_EQ(Eval("ok"), "false") << call << "\n" << log.substr(0, 2000);
      EXPECT_TRUE(Contains(Eval("err"), "stack overflow")) << call << ": " << Eval("err");
      EXPECT_LT(Testing::LuaNumber(L, "reads"), 1000.0) << call;
      EXPECT_LT(LineCount(log), 10) << call << "\n" << log.substr(0, 2000);
      ExpectFirstUnchanged(space, call);
    }
  }
}
