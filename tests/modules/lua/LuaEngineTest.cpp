/*
 * Runs chunks in a started engine with the shipped scripts and checks their effects from both
 * sides, in the C++ objects and through Eval. Objects are mostly passed to the scripts as integer
 * handles in globals, because the pools move their objects and a pointer doesn't survive that. A
 * space removed by a script is gone only after the next Frame, so the order of Run, Frame and
 * check matters. LuaComponentTest adds a script component that notes its life events in the Lua
 * table `events`, through which saving, loading and removal are followed.
 */
#include "LuaEngineFixture.h"

#include "components/lua/LuaComponent.h"
#include "components/transform/Transform.h"
#include "engine/factory/Factory.h"
#include "engine/math/Vec2.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Framework
{
  namespace
  {
    // A file that can't be opened gives an empty text, so the failure appears in the caller's
    // search for its contents.
    std::string ReadAll(const std::filesystem::path &path)
    {
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }
  }

  TEST_F(LuaEngineTest, MetatablesAndMemberTablesAfterStartUp)
  {
    struct Case
    {
      const char *expression;
      const char *expected;
    };
    // Expected values are the texts Eval makes, so something absent is `nil`. Spaces and Lua
    // components are found in _R under the name with the star, game objects under the one without.
    // `next` giving nil means an empty member table, and the ComponentDB numbers are pinned so
    // that a renumbering is noticed.
    const Case cases[] = {
        {"type(_R.int)", "table"},
        {"type(_R.GameObject)", "table"},
        {"_R['GameObject*']", "nil"},
        {"_R['GameSpace*'] == debug.getregistry().__GameSpace_MT", "true"},
        {"_R.GameSpace", "nil"},
        {"_R['LuaComponent*'] == debug.getregistry().__LuaComponent_MT", "true"},
        {"type(_R['LuaComponent*'].__members.name)", "userdata"},
        {"type(_R['LuaComponent*'].__members.loadCommand)", "userdata"},
        {"next(_R.GameObject.__members)", "nil"},
        {"type(_R.Transform.__members.m_translation)", "userdata"},
        {"type(_R.Transform.__members.m_rotation)", "userdata"},
        {"type(_R.Archetype.__members.archetype)", "userdata"},
        {"next(_R.Vec3.__members)", "nil"},
        {"ComponentDB.Transform", "0"},
        {"ComponentDB.div_Physics", "17"},
        {"ComponentDB.LuaComponent", "71"},
        {"ComponentDB.countComponents", "nil"},
        {"type(engine.GetSpace)", "function"},
        {"type(factory.CreateObjectFromType)", "function"},
        {"type(CurTime)", "function"},
        {"type(_R.GameObject.HasComponent)", "function"},
        {"type(_R['GameSpace*'].CreateObject)", "function"},
        {"type(_R.SoundPlayer.PlayLoop)", "function"},
        {"type(_R.SoundEmitter.Play)", "function"},
        {"type(_R.GamePadInput.Rumble)", "function"},
        {"type(_R['LuaComponent*'].SendLoadCommand)", "function"},
        {"type(engine.SetMasterVolume)", "function"},
        {"type(audio.PauseAll)", "function"},
        {"type(GamePad)", "function"},
        {"type(KeyIsPressed)", "function"},
        {"type(surface.DrawLine)", "function"},
        {"type(GetScrW)", "function"},
    };
    for (const Case &c : cases)
      EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  }

  TEST_F(LuaEngineTest, ObjectReferencesResolveThroughTheirHandle)
  {
    GameSpace *space = m_engine->CreateSpace("world");
    GameObject *first = MakeObject(space);
    // Taken now, since `first` can no longer be used once the pool has grown.
    Handle firstHandle = first->m_self;
    SetHandle("firstHandle", firstHandle);
    // `keep` is never fetched again: the same userdata is used after the growth and after the
    // removal.
    Run("keep = engine.GetSpace('world'):GetObject(firstHandle)\n"
        "kept = keep:HasComponent(ComponentDB.Transform)");
    EXPECT_EQ(Eval("kept"), "true");

    // A pool growth moves every object: the reference follows its object.
    for (std::uint32_t i = 0; i < GameSpace::s_initialCapacity + 10; ++i)
      space->CreateEmptyObject();
    EXPECT_EQ(Eval("keep:HasComponent(ComponentDB.Transform)"), "true");
    EXPECT_EQ(Eval("keep:HasComponent(ComponentDB.BoxCollider)"), "false");

    // The object goes; another moves into its slot by the swap-removal.
    space->RemoveGameObject(space->GetObject(firstHandle));
    std::string log;
    // nil, not false: the method isn't run at all. A reference tied to the slot would ask the
    // object swapped in, which has no transform, and answer false.
    EXPECT_EQ(Eval("keep:HasComponent(ComponentDB.Transform)"), "nil");
    log = Run("keep:Destroy()");
    EXPECT_NE(log.find("Invalid binding"), std::string::npos) << log;
  }

  TEST_F(LuaEngineTest, SpaceReferenceOutlivingItsSpaceResolvesToNothing)
  {
    m_engine->CreateSpace("gone");
    Run("gone = engine.GetSpace('gone')");
    // Makes sure that a real space reference was stored, so the nil further down can't come from a
    // failed lookup.
    EXPECT_EQ(Eval("getmetatable(gone) == _R['GameSpace*']"), "true");
    Run("engine.RemoveSpace('gone')");
    Frame();
    EXPECT_EQ(m_engine->GetSpace("gone"), nullptr);
    // A new space of the same name is a different space.
    m_engine->CreateSpace("gone");
    // A live space can make a `Platform`, so nil here means that the old reference isn't resolved
    // by its name.
    EXPECT_EQ(Eval("gone:CreateObject('Platform')"), "nil");
    // -1 is the null handle in Lua's form, so the new space finds no object either.
    EXPECT_EQ(Eval("engine.GetSpace('gone'):GetObject(-1)"), "nil");
  }

  TEST_F(LuaEngineTest, EngineSpaceFunctions)
  {
    // A taken name isn't refused. `[nametaken]` is appended until the name is free, so the second
    // space gets it once and the third twice.
    Run("a = engine.CreateSpace('arena') b = engine.CreateSpace('arena') c = engine.CreateSpace('arena')");
    EXPECT_NE(m_engine->GetSpace("arena"), nullptr);
    EXPECT_NE(m_engine->GetSpace("arena[nametaken]"), nullptr);
    EXPECT_NE(m_engine->GetSpace("arena[nametaken][nametaken]"), nullptr);
    EXPECT_EQ(Eval("engine.GetSpace('none')"), "nil");

    // Removing really removes: after the frame the name is free again.
    Run("engine.RemoveSpace('arena')");
    // The request waits for the frame; until then the space can still be found.
    EXPECT_NE(m_engine->GetSpace("arena"), nullptr);
    Frame();
    EXPECT_EQ(m_engine->GetSpace("arena"), nullptr);
    EXPECT_EQ(Eval("engine.CreateSpace('arena') ~= nil"), "true");
    EXPECT_NE(m_engine->GetSpace("arena"), nullptr);
    // Had `arena` still been taken, the new space would have passed both suffixed names, which are
    // in use, and ended up with three suffixes.
    EXPECT_EQ(m_engine->GetSpace("arena[nametaken][nametaken][nametaken]"), nullptr);

    Run("engine.Wipe()");
    Frame();
    EXPECT_TRUE(m_engine->GetSpaces().empty());
  }

  TEST_F(LuaEngineTest, EngineGetComponentAndDestroyObject)
  {
    GameSpace *space = m_engine->CreateSpace("world");
    GameObject *object = MakeObject(space);
    Handle handle = object->m_self;
    SetHandle("h", handle);

    // Looked up by component name, the result is typed as the base class GameComponent and not as
    // Transform.
    EXPECT_EQ(Eval("getmetatable(engine.GetComponent('world', h, 'Transform')) == _R.GameComponent"), "true");
    // The four nil results have different causes: an unknown name, `countComponents`, which isn't
    // a component either, a component the object lacks, and the null handle.
    EXPECT_EQ(Eval("engine.GetComponent('world', h, 'NoSuchComponent')"), "nil");
    EXPECT_EQ(Eval("engine.GetComponent('world', h, 'countComponents')"), "nil");
    EXPECT_EQ(Eval("engine.GetComponent('world', h, 'BoxCollider')"), "nil");
    EXPECT_EQ(Eval("engine.GetComponent('world', -1, 'Transform')"), "nil");
    // An unknown space is also logged by name, besides giving nil.
    std::string log = Run("missing = engine.GetComponent('nowhere', h, 'Transform')");
    EXPECT_NE(log.find("Space not found: nowhere"), std::string::npos) << log;
    EXPECT_EQ(Eval("missing"), "nil");

    // Through the object's own method the component has its class's methods.
    Run("t = engine.GetSpace('world'):GetObject(h):GetComponent(ComponentDB.Transform)\n"
        "t:SetTranslation(Vector3(1, 2, 3))");
    EXPECT_EQ(Eval("t:GetTranslation(false)"), "(1, 2, 3)");
    EXPECT_EQ(Eval("getmetatable(t:GetTranslation(false)) == _R.__Vector3_MT"), "true");
    // This path answers false for a missing component where engine.GetComponent answers nil, and
    // scripts that compare with nil would notice. The id 500, which belongs to no component, is
    // treated the same way.
    EXPECT_EQ(Eval("engine.GetSpace('world'):GetObject(h):GetComponent(ComponentDB.BoxCollider)"), "false");
    EXPECT_EQ(Eval("engine.GetSpace('world'):GetObject(h):GetComponent(500)"), "false");

    Run("engine.DestroyObject('world', h)");
    // Destroying only marks the object: its handle still resolves straight after the call, with
    // m_alive false.
    EXPECT_FALSE(space->GetObject(handle)->m_alive);
  }

  TEST_F(LuaEngineTest, VariablesOnlyOfTheObjectsOwnType)
  {
    GameSpace *space = m_engine->CreateSpace("world");
    GameObject *object = MakeObject(space);
    Handle handle = object->m_self;
    SetHandle("h", handle);
    // An entry of `__members` is a userdata that stands for one member. SetVariable and
    // GetVariable take it together with the object and check that the object's type has that
    // member.
    Run("o = engine.GetSpace('world'):GetObject(h)\n"
        "t = o:GetComponent(ComponentDB.Transform)\n"
        "engine.SetVariable(t, _R.Transform.__members.m_rotation, 1.5)");
    EXPECT_FLOAT_EQ(space->GetObject(handle)->GetComponent<Transform>(EComponent::Transform)->m_rotation, 1.5f);
    // 1.5 is exact in binary, so its text can be compared directly.
    EXPECT_EQ(Eval("engine.GetVariable(t, _R.Transform.__members.m_rotation)"), "1.5");
    EXPECT_EQ(Eval("engine.GetVariable(t, _R.Transform.__members.m_translation).x"), "0");

    // A member of another class is refused on both sides.
    std::string log = Run("wrong = engine.GetVariable(o, _R.Transform.__members.m_rotation)\n"
                          "engine.SetVariable(o, _R.Transform.__members.m_rotation, 7)");
    EXPECT_NE(log.find("No member m_rotation in type GameObject"), std::string::npos) << log;
    EXPECT_EQ(Eval("wrong"), "nil");

    // A long text replaces the member's text (ASan sees any leak or overrun).
    auto *lua = static_cast<LuaComponent *>(space->CreateComponent(EComponent::LuaComponent));
    // Five characters at first, so that the 80 set below make the string grow.
    lua->m_name = "short";
    Handle luaHandle = lua->m_self;
    space->GetObject(handle)->AddComponent(lua);
    // Pushed as a LuaComponent *, the type that the `name` member used below belongs to.
    Variable(lua).ToLua(L);
    lua_setglobal(L, "lc");
    Run("engine.SetVariable(lc, _R['LuaComponent*'].__members.name, string.rep('long text ', 8))");
    // The 80 spaces are overwritten completely: the expected text is `long text `, ten characters,
    // eight times over.
    EXPECT_EQ(space->GetHandles().GetAs<LuaComponent>(luaHandle)->m_name, std::string(80, ' ').replace(0, 80, [] {
      std::string text;
      for (int i = 0; i < 8; ++i)
        text += "long text ";
      return text;
    }()));
    EXPECT_EQ(Eval("engine.GetVariable(lc, _R['LuaComponent*'].__members.name):sub(1, 9)"), "long text");
  }

  TEST_F(LuaEngineTest, ComponentListTimeAndLevel)
  {
    // The count limits how much of the table is read, here two of three names. Each call replaces
    // the list, so a count of 0 empties it.
    Run("engine.SendComponentList(2, {'a', 'b', 'c'})");
    EXPECT_EQ(m_engine->GetComponentList(), (std::vector<std::string>{"a", "b"}));
    Run("engine.SendComponentList(0, {'a'})");
    EXPECT_TRUE(m_engine->GetComponentList().empty());
    // The 5 is skipped, although Lua would readily turn a number into text, and the list ends up
    // shorter than the count.
    Run("engine.SendComponentList(3, {'x', 5, 'z'})");
    EXPECT_EQ(m_engine->GetComponentList(), (std::vector<std::string>{"x", "z"}));

    std::string time = Eval("engine.DateTime()");
    // Only the shape can be checked, as the time differs between runs, for example 09:05:07. The
    // size is asserted because the indexing below depends on it.
    ASSERT_EQ(time.size(), 8u) << time;
    EXPECT_EQ(time[2], ':');
    EXPECT_EQ(time[5], ':');

    std::string log = Run("engine.Error('script says no')");
    EXPECT_NE(log.find("LuaError: script says no"), std::string::npos) << log;
    EXPECT_EQ(Eval("type(CurTime())"), "number");
  }

  TEST_F(LuaEngineTest, MethodCallsCheckTheirSelf)
  {
    GameSpace *space = m_engine->CreateSpace("world");
    Run("s = engine.GetSpace('world')");
    // With a dot, `true` arrives in the place of self and the real argument is missing, which
    // gives two messages and leaves the space running.
    std::string log = Run("s.SetPaused(true)");
    EXPECT_NE(log.find("Argument count wrong!"), std::string::npos) << log;
    EXPECT_NE(log.find("Couldn't find self, try using :Func() and not .Func()"), std::string::npos) << log;
    EXPECT_FALSE(space->GetPaused());
    Run("s:SetPaused(true)");
    EXPECT_TRUE(space->GetPaused());

    // A userdata of another class is not taken as self.
    MakeObject(space);
    // The object just made is the pool's first, and its handle is written into the chunk as a
    // signed number. Taking SetPaused from the metatable allows `o` to be given as self; the space
    // is paused by now, so a call that got through would unpause it.
    log = Run("o = s:GetObject(" + std::to_string(static_cast<std::int32_t>(space->GetObjectPool().GetAs<GameObject>(0)->m_self)) +
              ")\nr = _R['GameSpace*'].SetPaused(o, false)");
    EXPECT_TRUE(space->GetPaused());
    EXPECT_EQ(Eval("r"), "nil");
  }

  TEST_F(LuaEngineTest, SpaceMethodsMakeObjectsAndCopies)
  {
    GameSpace *space = m_engine->CreateSpace("world");
    // The method and the factory function both add to the same space. The unknown archetype adds
    // nothing, so the count is 2.
    Run("s = engine.GetSpace('world')\n"
        "p = s:CreateObject('Platform')\n"
        "q = factory.CreateObjectFromType(s, 'Platform')\n"
        "none = s:CreateObject('NoSuchArchetype')");
    EXPECT_EQ(space->ObjectCount(), 2);
    EXPECT_EQ(Eval("getmetatable(p) == _R.GameObject"), "true");
    EXPECT_EQ(Eval("none"), "nil");
    Run("p:Destroy()");
    // Index 0 is `p`, the first one made. It is marked dead but keeps its place in the pool.
    EXPECT_FALSE(space->GetObjectPool().GetAs<GameObject>(0)->m_alive);

    // The text given isn't used as the name. The copy is named after its source, and since `world`
    // is taken it gets the suffix.
    Run("copy = s:MakeCopy('ignored')");
    GameSpace *copy = m_engine->GetSpace("world[nametaken]");
    ASSERT_NE(copy, nullptr);
    // No frame has run since `p` was destroyed, so it was still in the pool to be counted.
    EXPECT_EQ(copy->ObjectCount(), 2);
    EXPECT_EQ(Eval("getmetatable(copy) == _R['GameSpace*']"), "true");
    EXPECT_EQ(Eval("s:Clear()"), "2");
    // Neither call fails when its path doesn't exist.
    std::filesystem::remove("content/data/spaces/temp_space.space");
    std::filesystem::remove_all("content/data/spaces/backup");
  }

  // A script component that counts its life events and saves its count.
  class LuaComponentTest : public LuaEngineTest
  {
  protected:
    // The base goes first because it makes the state that the chunk needs. Attach sets the count
    // to 0, Serialize gives it as text, and Deserialize turns such a text back into a number.
    void SetUp() override
    {
      LuaEngineTest::SetUp();
      Run(R"(
        events = {}
        components.Register("Counter", {
          Attach = function(self) self.count = 0 events[#events + 1] = "attach " .. self.name end,
          Deserialize = function(self, text) self.count = tonumber(text) events[#events + 1] = "load " .. text end,
          Serialize = function(self) return tostring(self.count) end,
          Remove = function(self) events[#events + 1] = "remove" end,
        })
      )");
    }

    // Joined in the order they happened; an empty text means that no handler has run.
    std::string Events() { return Eval("table.concat(events, ',')"); }
  };

  TEST_F(LuaComponentTest, AttachSaveLoadRemove)
  {
    GameSpace *space = m_engine->CreateSpace("world");
    GameObject *object = space->CreateEmptyObject();
    Handle handle = object->m_self;
    auto *lua = static_cast<LuaComponent *>(space->CreateComponent(EComponent::LuaComponent));
    // Set before Initialize, which runs the script's Attach; that handler already reads the name.
    lua->m_name = "Counter";
    Handle luaHandle = lua->m_self;
    space->GetObject(handle)->AddComponent(lua);
    space->GetObject(handle)->Initialize();
    // No `load` event, since the component has no saved text yet.
    EXPECT_EQ(Events(), "attach Counter");

    SetHandle("h", handle);
    SetHandle("lh", luaHandle);
    // This changes the count in Lua alone. The saved file can hold 41 only if saving asks the
    // script's Serialize for it.
    Run("components.Get('world', h, lh).count = 41");

    ASSERT_TRUE(g_Factory->SaveSpace(space, "lua_component_test", true));
    std::string text = ReadAll("content/data/spaces/lua_component_test.space");
    EXPECT_NE(text.find("loadCommand std::string \"41\""), std::string::npos) << text;
    EXPECT_NE(text.find("name std::string \"Counter\""), std::string::npos) << text;

    // Loading it again under a free name initializes with the saved state.
    m_engine->RemoveSpace(space);
    // Removed from C++, the space has its component's Remove handler run at once, without a frame.
    EXPECT_EQ(Events(), "attach Counter,remove");
    Run("events = {}");
    GameSpace *loaded = g_Factory->LoadSpace("lua_component_test");
    ASSERT_NE(loaded, nullptr);
    // The order matters: Attach resets the count to 0, so running it after Deserialize would lose
    // the 41.
    EXPECT_EQ(Events(), "attach Counter,load 41");
    auto *again = loaded->GetObjectPool().GetAs<GameObject>(0);
    ASSERT_EQ(again->m_luaComponents.size(), 1u);
    // The object keeps handles to its Lua components, not pointers, so they are resolved through
    // the space that owns them.
    auto *component = loaded->GetHandles().GetAs<LuaComponent>(again->m_luaComponents[0]);
    EXPECT_EQ(component->m_loadCommand, "41");

    // Called directly, it runs the script's handler and empties both texts.
    component->Remove();
    EXPECT_TRUE(component->m_name.empty());
    EXPECT_TRUE(component->m_loadCommand.empty());
    EXPECT_EQ(Events(), "attach Counter,load 41,remove");
    std::filesystem::remove("content/data/spaces/lua_component_test.space");
    std::filesystem::remove_all("content/data/spaces/backup");
  }

  TEST_F(LuaComponentTest, EmptyStateOnlyAttachesAndCopiesKeepTexts)
  {
    LuaComponent a;
    a.m_name = "Counter";
    a.m_loadCommand = "7";
    // Going through a reference avoids the compiler warning for a plain `a = a`. Self-assignment
    // must leave both texts intact.
    LuaComponent &same = a;
    a = same;
    EXPECT_EQ(a.m_name, "Counter");
    EXPECT_EQ(a.m_loadCommand, "7");
    LuaComponent b;
    b = a;
    EXPECT_EQ(b.m_loadCommand, "7");
    // Outside any space nothing reaches the scripts.
    b.Remove();
    // The text is emptied even though no handler is run.
    EXPECT_TRUE(b.m_loadCommand.empty());
    EXPECT_EQ(Events(), "");
  }
}

namespace Framework
{
  TEST_F(LuaEngineTest, ReadersReportMismatchesAndVectorsComeFromTheScripts)
  {
    struct Case
    {
      const char *push;
      const TypeInfo *type;
      const char *message;
    };
    // Both start with something other than the neutral value, so the checks after the loop prove
    // that a mismatch overwrites them with 0 and empty text.
    float f = 5.0f;
    std::string text = "kept";
    const Case cases[] = {
        {"return 'not a number'", GET_TYPE(float), "Type mismatch!"},
        {"return {}", GET_TYPE(std::string), "Type mismatch! Wrong argument type lua->C++ ?"},
        {"return nil", GET_TYPE(const char *), "Type mismatch! Wrong argument type lua->C++ ?"},
    };
    for (const Case &c : cases)
    {
      // The chunk's single return value stays on the stack, where the reader finds it at -1.
      ASSERT_EQ(luaL_dostring(L, c.push), LUA_OK);
      // `out` refers to f or text themselves, so the value read is still there to check after the
      // loop.
      Variable out = c.type == GET_TYPE(float) ? Variable(f) : c.type == GET_TYPE(std::string) ? Variable(text)
                                                                                                  : Variable("x");
      ::testing::internal::CaptureStderr();
      ::testing::internal::CaptureStdout();
      out.FromLua(L, -1);
      std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
      EXPECT_NE(log.find(c.message), std::string::npos) << c.push << ": " << log;
      lua_settop(L, 0);
    }
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(text, "");

    // One value is pushed, made by the scripts' constructor; it reads back
    // from its index with other values above it.
    Vec3 v(1, 2, 3);
    Variable(v).ToLua(L);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_pushinteger(L, 99);
    lua_getglobal(L, "_R");
    lua_getfield(L, -1, "__Vector3_MT");
    // The stack now holds the vector at 1, 99 at 2, _R at 3, the scripts' metatable at 4 and the
    // vector's own at 5. The raw comparison of the top two asks for the very same table.
    lua_getmetatable(L, 1);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    Vec3 back;
    // Read by absolute index with four values above it; a reader that looked at the top would find
    // a metatable.
    Variable(back).FromLua(L, 1);
    EXPECT_EQ(back.x, 1.0f);
    EXPECT_EQ(back.y, 2.0f);
    EXPECT_EQ(back.z, 3.0f);
    lua_settop(L, 0);

    // A failing constructor is logged, on one line, and gives nil.
    Run("_R.__Vector2_MT.new = function() error('no vectors today') end");
    Vec2 w(1, 2);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Variable(w).ToLua(L);
    std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Lua error: "), std::string::npos) << log;
    EXPECT_EQ(log.find("\n\n"), std::string::npos) << log;
    // One value is pushed even on failure, so a caller can pop one without asking how it went.
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(lua_isnil(L, 1));
    lua_settop(L, 0);
  }
}
