// The object bar's script components: the add list offers each name of the
// engine's list that the object lacks, the remove list each script
// component the object holds (listed or not), and pressing a button attaches
// or detaches it on both the engine's and the script's side.
#include "EditorFixture.h"

#include "components/lua/LuaComponent.h"
#include "support/LuaEval.h"

#include <lua5.2/lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // Script components of the test's own that note their life events.
  const char *const s_probes = R"(
    attached, removed = '', ''
    for _, name in ipairs({ 'ProbeA', 'ProbeB', 'Unlisted' }) do
      components.Register(name, {
        Attach = function(self) attached = attached .. self.name .. ';' end,
        Remove = function(self) removed = removed .. self.name .. ';' end,
      })
    end
    engine.SendComponentList(2, { 'ProbeA', 'ProbeB' })
  )";

  bool Has(const std::vector<std::string> &names, const std::string &name)
  {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
}

TEST_F(EditorTest, ObjectBarAddsAndRemovesScriptComponents)
{
  lua_State *L = m_engine->GetLuaState();
  ASSERT_NE(L, nullptr);
  ASSERT_EQ(luaL_dostring(L, s_probes), LUA_OK) << lua_tostring(L, -1);
  lua_settop(L, 0);

  GameSpace *space = MakeSpace("Arena", 1);
  GameObject *object = space->GetObjectPool().GetAs<GameObject>(0);
  Handle self = object->m_self;
  // A script component that came with the object (from a file): not one of
  // the engine's list.
  auto *unlisted = static_cast<LuaComponent *>(space->CreateComponent(EComponent::LuaComponent));
  ASSERT_NE(unlisted, nullptr);
  unlisted->m_name = "Unlisted";
  space->GetObject(self)->AddComponent(unlisted);
  unlisted->m_owner = self;
  unlisted->Initialize();
  ASSERT_EQ(LuaEval(L, "attached"), "Unlisted;");

  SelectObject(space->GetObject(self));
  Frames(1);
  AntTweak::TBar *bar = m_tweak->GetBar(space->GetObject(self)->m_tweakHandle);
  ASSERT_NE(bar, nullptr);

  Press(bar, "AddComponent");
  std::vector<std::string> names = ItemNames(bar);
  EXPECT_TRUE(Has(names, "AddProbeA"));
  EXPECT_TRUE(Has(names, "AddProbeB"));
  EXPECT_FALSE(Has(names, "AddUnlisted"));
  Press(bar, "AddProbeB");
  object = space->GetObject(self);
  EXPECT_GE(object->GetLuaComponentIndex("ProbeB"), 0);
  EXPECT_LT(object->GetLuaComponentIndex("ProbeA"), 0);
  EXPECT_EQ(LuaEval(L, "attached"), "Unlisted;ProbeB;");

  // What the object holds now is no longer offered for adding.
  Press(bar, "AddComponent");
  names = ItemNames(bar);
  EXPECT_TRUE(Has(names, "AddProbeA"));
  EXPECT_FALSE(Has(names, "AddProbeB"));
  Press(bar, "AddComponent");

  Press(bar, "RemoveComponent");
  names = ItemNames(bar);
  EXPECT_TRUE(Has(names, "RemoveProbeB"));
  EXPECT_TRUE(Has(names, "RemoveUnlisted"));
  EXPECT_FALSE(Has(names, "RemoveProbeA"));
  Press(bar, "RemoveProbeB");
  object = space->GetObject(self);
  EXPECT_LT(object->GetLuaComponentIndex("ProbeB"), 0);
  EXPECT_EQ(LuaEval(L, "removed"), "ProbeB;");

  Press(bar, "RemoveComponent");
  Press(bar, "RemoveUnlisted");
  object = space->GetObject(self);
  EXPECT_TRUE(object->m_luaComponents.empty());
  EXPECT_EQ(LuaEval(L, "removed"), "ProbeB;Unlisted;");
}
