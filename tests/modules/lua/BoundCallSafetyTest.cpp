#include "LuaEngineFixture.h"

#include "components/transform/Transform.h"
#include "engine/math/Vec3.h"

#include <string>
#include <vector>

namespace Framework
{
  namespace
  {
    bool LogContains(const std::string &log, const char *text) { return log.find(text) != std::string::npos; }
  }

  // A userdata of another class given where a pointer argument is expected
  // is refused; the argument's slot is then destroyed as the type it was
  // built as, not as the refused userdata's class.
  TEST_F(LuaEngineTest, UserdataOfAnotherClassIsRefusedAsAnArgument)
  {
    GameSpace *space = m_engine->CreateSpace("world");
    SetHandle("h", MakeObject(space)->m_self);
    Run("t = engine.GetSpace('world'):GetObject(h):GetComponent(ComponentDB.Transform)");
    ASSERT_EQ(Eval("getmetatable(t) == _R.Transform"), "true");

    const char *calls[] = {
        "r = _R.SoundEmitter.Play(nil, 'x', t)",
        "r = _R.SoundEmitter.Play(t, 'x', t)",
        "r = _R.SoundEmitter.Play(engine.GetSpace('world'), 'x', engine.GetSpace('world'))",
        "r = _R.SoundEmitter.Play(nil, 'x', engine.GetComponent('world', h, 'Transform'))",
    };
    for (const char *call : calls)
    {
      std::string log = Run(call);
      EXPECT_TRUE(LogContains(log, "Userdata of type") || LogContains(log, "Invalid binding")) << call << "\n" << log;
      EXPECT_EQ(Eval("r"), "nil") << call;
    }
    // The transform the refused userdata named is untouched.
    EXPECT_EQ(Eval("t:GetTranslation(false)"), "(0, 0, 0)");
  }

  // Objects and components share one handle table: a component's handle
  // where an object's is expected (and the reverse) finds nothing.
  TEST_F(LuaEngineTest, HandlesResolveOnlyAsTheirOwnKind)
  {
    GameSpace *space = m_engine->CreateSpace("world");
    GameObject *object = MakeObject(space);
    Handle objectHandle = object->m_self;
    GameComponent *transform = object->GetComponentOfType(EComponent::Transform);
    ASSERT_NE(transform, nullptr);
    Handle componentHandle = transform->m_self;
    static_cast<Transform *>(transform)->SetTranslation(Vec3(4, 5, 6));
    SetHandle("c", componentHandle);

    struct Case
    {
      const char *call;
      const char *result;
    };
    const Case cases[] = {
        {"r = engine.GetSpace('world'):GetObject(c)", "nil"},
        {"r = engine.GetComponent('world', c, 'Transform')", "nil"},
        {"engine.DestroyObject('world', c)", nullptr},
    };
    for (const Case &c : cases)
    {
      std::string log = Run(c.call);
      EXPECT_TRUE(LogContains(log, "names a component, not a object") || LogContains(log, "names a component, not an object"))
          << c.call << "\n" << log;
      if (c.result)
      {
        EXPECT_EQ(Eval("r"), c.result) << c.call;
      }
    }
    GameObject *still = space->GetObject(objectHandle);
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->m_alive);
    auto *kept = space->GetHandles().GetAs<Transform>(componentHandle);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetTranslation().x, 4.0f);
    EXPECT_EQ(kept->GetTranslation().z, 6.0f);

    // The reverse: an object's handle is no component.
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(space->GetComponentByHandle(objectHandle), nullptr);
    std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(LogContains(log, "names a object") || LogContains(log, "names an object")) << log;
    EXPECT_EQ(space->GetObject(objectHandle), still);
  }

  // A count from a script is bounded by the table it describes.
  TEST_F(LuaEngineTest, ComponentListCountIsBoundedByItsTable)
  {
    struct Case
    {
      const char *call;
      std::vector<std::string> list;
    };
    const Case cases[] = {
        {"engine.SendComponentList(2147483647, {'a', 'b'})", {"a", "b"}},
        {"engine.SendComponentList(2147483647, {'a', nil, 'c'})", {"a", "c"}},
        {"engine.SendComponentList(4294967295, {'a'})", {}},
        {"engine.SendComponentList(-2147483648, {'a'})", {}},
        {"engine.SendComponentList(2, {'a', 'b', 'c', [2147483647] = 'z'})", {"a", "b"}},
        {"engine.SendComponentList(2147483647, {[1] = 'a', [1.5] = 'x', [3] = 'c'})", {"a", "c"}},
    };
    for (const Case &c : cases)
    {
      Run(c.call);
      EXPECT_EQ(m_engine->GetComponentList(), c.list) << c.call;
    }
  }

  // The transform's getters take a flag they do not use: leaving it out is
  // silent and answers the same; too many arguments are still reported.
  TEST_F(LuaEngineTest, TransformGettersTakeTheirFlagOptionally)
  {
    GameSpace *space = m_engine->CreateSpace("world");
    SetHandle("h", MakeObject(space)->m_self);
    Run("t = engine.GetSpace('world'):GetObject(h):GetComponent(ComponentDB.Transform)\n"
        "t:SetTranslation(Vector3(1, 2, 3)) t:SetRotation(0.5) t:SetScale(Vector3(2, 3, 0))");
    struct Case
    {
      const char *expression;
      const char *expected;
    };
    const Case cases[] = {
        {"t:GetTranslation()", "(1, 2, 3)"},
        {"t:GetTranslation(true)", "(1, 2, 3)"},
        {"t:GetRotation()", "0.5"},
        {"t:GetRotation(false)", "0.5"},
        {"t:GetScale()", "(2, 3, 0)"},
        {"t:GetScale(false)", "(2, 3, 0)"},
    };
    for (const Case &c : cases)
    {
      std::string log = Run(std::string("r = ") + c.expression);
      EXPECT_FALSE(LogContains(log, "Argument count wrong!")) << c.expression << "\n" << log;
      EXPECT_EQ(Eval("r"), c.expected) << c.expression;
    }
    EXPECT_TRUE(LogContains(Run("r = t:GetTranslation(false, 1)"), "Argument count wrong!"));
    EXPECT_TRUE(LogContains(Run("r = t.GetTranslation()"), "Argument count wrong!"));
    // Other methods keep their count checked.
    EXPECT_TRUE(LogContains(Run("t:SetRotation()"), "Argument count wrong!"));
  }
}
