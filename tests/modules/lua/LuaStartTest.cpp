#include "LuaFixture.h"

#include "modules/meta/TypeRegistry.h"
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
}
