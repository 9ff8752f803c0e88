#include "LuaFixture.h"

#include <cstdlib>

#include "modules/meta/TypeRegistry.h"
#include "modules/metatypes/RegisterMetaTypes.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    const char *const kTracingScript = R"(
      order = { "script:" .. tostring(ComponentDB) }
      filesystem = {}
      function filesystem.LoadLuaFiles(path) order[#order + 1] = "load:" .. path end
      function SetupCMetatables() order[#order + 1] = "setup:" .. tostring(ComponentDB ~= nil) end
      function LuaLoaded() order[#order + 1] = "loaded" end
    )";
  }

  TEST_F(LuaStartTest, StartUpRunsScriptThenSetupThenLoadThenLoaded)
  {
    WriteScript("content/lua/engine/includes/interface.lua", kTracingScript);
    std::string log = Start();
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(log.find("Lua error"), std::string::npos) << log;
    EXPECT_EQ(Eval("table.concat(order, ',')"), "script:nil,setup:true,load:content/lua/,loaded");
    EXPECT_EQ(Eval("type(lfs)"), "table");
    EXPECT_EQ(Eval("type(lfs.dir)"), "function");
    EXPECT_EQ(Eval("package.path"), m_dir.string() + "/content");
    for (const char *table : {"engine", "surface", "audio", "factory", "_R"})
      EXPECT_EQ(Eval(std::string("type(") + table + ")"), "table") << table;
    EXPECT_EQ(lua_gettop(L), 0);
  }

  TEST_F(LuaStartTest, ComponentDBNamesAllSeventyTwoTypes)
  {
    Start();
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(Eval("(function() local n = 0 for _ in pairs(ComponentDB) do n = n + 1 end return n end)()"), "72");
    EXPECT_EQ(Eval("ComponentDB.Transform"), "0");
    EXPECT_EQ(Eval("ComponentDB.div_Physics"), "17");
    EXPECT_EQ(Eval("ComponentDB.LuaComponent"), "71");
    EXPECT_EQ(Eval("ComponentDB.countComponents"), "nil");
  }

  TEST_F(LuaStartTest, MissingScriptIsReportedAndStartUpCompletes)
  {
    std::string log = Start();
    ASSERT_NE(L, nullptr);
    EXPECT_NE(log.find("Error loading file:"), std::string::npos) << log;
    // Undotted start-up functions fail inside their protected call...
    EXPECT_NE(log.find("Lua error:"), std::string::npos) << log;
    // ...and the dotted one finds no table, which is logged, not raised.
    EXPECT_NE(log.find("filesystem"), std::string::npos) << log;
    EXPECT_EQ(Eval("type(ComponentDB)"), "table");
  }

  TEST_F(LuaStartTest, ScriptWithOnlyTheLoaderLogsTheMissingFunctions)
  {
    WriteScript("content/lua/engine/includes/interface.lua",
                "filesystem = {} function filesystem.LoadLuaFiles(p) loadedFrom = p end");
    std::string log = Start();
    ASSERT_NE(L, nullptr);
    EXPECT_NE(log.find("Lua error:"), std::string::npos);
    EXPECT_EQ(Eval("loadedFrom"), "content/lua/");
  }

  TEST_F(LuaStartTest, FailingScriptIsReportedWithItsMessage)
  {
    WriteScript("content/lua/engine/includes/interface.lua", "error('broken interface')");
    std::string log = Start();
    ASSERT_NE(L, nullptr);
    EXPECT_NE(log.find("Error loading file:\\n"), std::string::npos) << log;
    EXPECT_NE(log.find("broken interface"), std::string::npos) << log;
  }

  TEST_F(LuaStartTest, SharedPointerMetatablesKeepTheirPointeeName)
  {
    TypeRegistry::RegisterType<int>("int", "__int_MT", true);
    TypeInfo *space = TypeRegistry::RegisterType<GameSpace>("GameSpace", "__GameSpace_MT", false);
    TypeRegistry::RegisterType<GameSpace *>("GameSpace*", space->GetMetatableName(), true);
    Start();
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(Eval("type(_R.int)"), "table");
    EXPECT_EQ(Eval("_R.GameSpace"), "nil");
    EXPECT_EQ(Eval("_R['GameSpace*'] == debug.getregistry().__GameSpace_MT"), "true");
    EXPECT_EQ(Eval("_R['GameSpace*'].__index == _R['GameSpace*']"), "true");
    EXPECT_EQ(Eval("type(_R['GameSpace*'].__members)"), "table");
    TypeRegistry::Unregister("GameSpace*");
    TypeRegistry::Unregister("GameSpace");
  }

  TEST_F(LuaStartTest, ShippedInterfaceScriptDefinesWhatTheEngineCalls)
  {
    std::filesystem::copy_file(m_home / "content/lua/engine/includes/interface.lua",
                               m_dir / "content/lua/engine/includes/interface.lua",
                               std::filesystem::copy_options::overwrite_existing);
    WriteScript("content/lua/game/b.lua", "loaded = (loaded or '') .. 'b'");
    WriteScript("content/lua/a.lua", "loaded = (loaded or '') .. 'a'");
    std::string log = Start();
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(log.find("Lua error"), std::string::npos) << log;
    EXPECT_EQ(Eval("loaded"), "ab");
    for (const char *name : {"PostInit", "SetupCMetatables", "LuaLoaded", "filesystem.LoadLuaFiles", "hook.Call",
                             "hook.Add", "gamespace.AddGameSpace", "gamespace.RemoveGameSpace",
                             "gamespace.RemoveGameObject", "gamespace.PauseGameSpace", "gui.Draw", "gui.Update",
                             "uimenu.Update", "WindowResize", "SerializeComponent", "DeserializeComponent",
                             "AttachComponentToObject", "RemoveComponentFromGameObject"})
      EXPECT_EQ(Eval(std::string("type(") + name + ")"), "function") << name;

    Run("seen = {} hook.Add('LogicUpdate', 'test', function(dt) seen[#seen + 1] = dt end)");
    float dt = 0.5f;
    Captured([&] { LuaInterface::Call(L, "hook.Call", "LogicUpdate", dt); });
    EXPECT_EQ(Eval("seen[1]"), "0.5");
  }

  // What the interface script leaves for the start-up's own writes, which
  // come after it: a finalizer due at the next allocation (every step of
  // the collector is a whole cycle here) that fails, and globals that refuse
  // every new name. Outside a protected call either aborts the program; the
  // start-up completes, with ComponentDB and the member tables made. In a
  // child process, which answers what it found with the collector stopped.
  struct HostileInterface
  {
    const char *name;
    const char *script;
    // What else holds after the start-up, besides what every row checks.
    const char *holds = "true";
  };

  const HostileInterface kHostileInterfaces[] = {
      {"FinalizerDue", "collectgarbage('setpause', 0) collectgarbage('setstepmul', 1e6) collectgarbage()\n"
                       "local function drop()\n"
                       "  setmetatable({}, { __gc = function() error('finalizer fails') end })\n"
                       "end\n"
                       "drop()\n"},
      {"GlobalsRefuseNewNames",
       "setmetatable(_G, { __newindex = function(_, key) error('no new global ' .. tostring(key)) end })\n"},
      // The member tables go into the metatables the scripts were handed.
      {"MetatablesRefuseNewFields",
       "for _, meta in pairs(_R) do\n"
       "  setmetatable(meta, { __newindex = function(_, key) error('no new field ' .. tostring(key)) end,\n"
       "                       __index = function(_, key) error('no field ' .. tostring(key)) end })\n"
       "end\n"},
      // The members' own userdata and the methods look for their metatable
      // in the registry; the methods of a class whose metatable is gone are
      // left out, the other classes' are published.
      {"RegistryRefusesAMissingName",
       "local registry = debug.getregistry()\n"
       "registry.__Member_MT = nil\n"
       "registry.__Transform_MT = nil\n"
       "setmetatable(registry, { __index = function(_, key) error('no ' .. tostring(key)) end })\n",
       "type(rawget(rawget(rawget(_G, '_R'), 'GameObject'), 'Destroy')) == 'function'"},
  };

  TEST_F(LuaStartTest, TheStartUpWritesNothingAScriptCanMakeRaise)
  {
    for (const HostileInterface &c : kHostileInterfaces)
    {
      SCOPED_TRACE(c.name);
      WriteScript("content/lua/engine/includes/interface.lua", c.script);
      EXPECT_EXIT(
          {
            // The death test holds standard error: no capture of Start's.
            std::filesystem::current_path(m_dir);
            // Every type the engine has, each with its metatable.
            RegisterMetaTypes();
            L = LuaInterface::CreateState();
            if (!L)
              std::exit(1);
            lua_gc(L, LUA_GCSTOP, 0);
            std::exit(Eval("type(rawget(_G, 'ComponentDB'))") == "table" &&
                              Eval("(function() local registered = {} "
                                   "for _, value in next, debug.getregistry() do registered[value] = true end "
                                   "for _, meta in next, rawget(_G, '_R') do "
                                   "if registered[meta] and type(rawget(meta, '__members')) ~= 'table' then "
                                   "return false end end "
                                   "return true end)()") == "true" &&
                              Eval("type(rawget(rawget(_G, 'ComponentDB'), 'Transform'))") == "number" &&
                              Eval("rawget(rawget(rawget(rawget(_G, '_R'), 'Archetype'), '__members'), "
                                   "'archetype') ~= nil") == "true" &&
                              Eval(c.holds) == "true"
                          ? 0
                          : 2);
          },
          testing::ExitedWithCode(0), "");
    }
  }

  // The engine's own reports from its script (a script file that cannot be
  // run or loaded, a failing hook handler) are lines of the log, escaped as
  // every line is: no byte of an error text or a file name reaches the
  // output raw.
  TEST_F(LuaStartTest, TheInterfaceScriptsReportsGoThroughTheLog)
  {
    std::filesystem::copy_file(m_home / "content/lua/engine/includes/interface.lua",
                               m_dir / "content/lua/engine/includes/interface.lua",
                               std::filesystem::copy_options::overwrite_existing);
    WriteScript("content/lua/a.lua", "error('run\\27[31m\\rforged', 0)");
    WriteScript("content/lua/b\x1b[2J.lua", "x = = 1");
    std::string log = Start();
    ASSERT_NE(L, nullptr);
    Run("hook.Add('Probe', 'id', function() error('hook\\27]0;title\\7\\nforged', 0) end)");
    log += Captured([&] { LuaInterface::Call(L, "hook.Call", "Probe"); });
    EXPECT_NE(log.find("Lua error: Error running content/lua/a.lua: run\\x1b[31m\\rforged"), std::string::npos) << log;
    EXPECT_NE(log.find("Lua error: Error loading content/lua/b\\x1b[2J.lua"), std::string::npos) << log;
    EXPECT_NE(log.find("Lua error: hook Probe (id): hook\\x1b]0;title\\x07\\nforged"), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
    EXPECT_EQ(log.find('\r'), std::string::npos) << log;
    EXPECT_EQ(log.find("\nforged"), std::string::npos) << log;
  }
}
