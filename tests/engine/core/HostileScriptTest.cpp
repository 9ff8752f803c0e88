/*
 * Runs the whole program against Lua scripts that break globals or raise errors, expecting each
 * fault to be survived and the game to exit normally. Each script is joined to a frame counter and
 * written into its own content copy, and the run's exit status and output are then checked.
 */
#include "engine/core/ContentCopy.h"

using namespace Framework::Testing;

namespace
{
  struct HostileScript
  {
    // Also the suffix of the test's name, so it must be unique and hold only characters GoogleTest
    // accepts there.
    const char *name;
    const char *script;
    const char *logged;  // a part of the log line the fault leaves, or ""
  };

  // GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown
  // as raw bytes.
  void PrintTo(const HostileScript &c, std::ostream *out) { *out << c.name; }

  // Every case first counts frames through the menu-free "gui.Update", then
  // breaks something the engine relies on.
  const char *const kFrameCounter = R"(
    local frames = 0
    function gui.Update()
      frames = frames + 1
      if frames == 20 then print("hostile script: 20 frames") end
    end
  )";

  // Lua calls __index only for absent keys, so StrictGlobals clears uimenu first. RaisingFinalizer
  // wraps the counting gui.Update and still calls it: 2000 objects at load, then 50 a frame, make
  // 3000 by frame 20.
  const HostileScript kScripts[] = {
    {"StrictGlobals",
     "uimenu = nil\n"
     "setmetatable(_G, { __index = function(_, name) error('undefined global ' .. tostring(name), 2) end })\n",
     "undefined global uimenu"},
    {"RaisingHookIndex",
     "hook = setmetatable({}, { __index = function(_, key) error('no hook field ' .. tostring(key)) end })\n",
     "no hook field Call"},
    {"HookIsANumber", "hook = 5\n", "global 'hook' is not a table"},
    {"RaisingFinalizer",
     "local mt = { __gc = function() error('finalizer fails') end }\n"
     "for i = 1, 2000 do setmetatable({}, mt) end\n"
     "local update = gui.Update\n"
     "function gui.Update() for i = 1, 50 do setmetatable({}, mt) end update() end\n",
     "finalizer fails"},
    {"TableErrorInAHook",
     "hook.Add('LogicUpdate', 'bad', function() error({ code = 1 }) end)\n"
     "function gui.Draw() error({ code = 2 }) end\n",
     "Lua error: table"},
    {"VectorConstructorReplaced",
     "_R.__Vector3_MT.new = function() error('no vectors') end\n"
     "_R.__Vector2_MT.new = 7\n",
     ""},
  };

  class HostileScriptTest : public testing::TestWithParam<HostileScript>
  {
  };

  TEST_P(HostileScriptTest, IsLoggedAndTheGameRunsOn)
  {
    const HostileScript &c = GetParam();
    ContentCopy content(std::string("hostile-") + c.name, {"lua"});
    content.Write("content/lua/zz_hostile.lua", std::string(kFrameCounter) + c.script);
    ProgramResult run = RunProgramIn(content.Root(), std::chrono::milliseconds(200), PROGRAM_EXIT_LIMIT,
                                     "hostile script: 20 frames");
    ASSERT_TRUE(run.exitedInTime) << "status " << run.status << "\n" << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    EXPECT_NE(run.output.find("hostile script: 20 frames"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.logged), std::string::npos) << run.output;
    // Lua's stock panic handler prints this word when an error is raised outside any protected
    // call.
    EXPECT_EQ(run.output.find("PANIC"), std::string::npos) << run.output;
  }

  INSTANTIATE_TEST_SUITE_P(Scripts, HostileScriptTest, testing::ValuesIn(kScripts),
                           [](const testing::TestParamInfo<HostileScript> &info) { return info.param.name; });
}
