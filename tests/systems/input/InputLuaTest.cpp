/*
 * Feeds made-up keyboard, mouse and pad input through InputManager and checks what Lua scripts get
 * back. A test pushes events or sets a VirtualPad, runs Frame() so the manager takes them in, then
 * evaluates short Lua expressions on the engine's own state and compares the answers as text or
 * numbers. Log lines count as results too, so calls that are meant to complain run inside Captured
 * and their output is searched.
 */
#include <gtest/gtest.h>

#include "support/TextCount.h"
#include "support/LuaEval.h"
#include <lua5.2/lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/debug/RepeatReport.h"
#include "modules/meta/TypeInfo.h"
#include "modules/meta/TypeRegistry.h"
#include "platform/pad/Pad.h"
#include "platform/window/Window.h"
#include "systems/input/InputLua.h"
#include "systems/input/InputManager.h"

using namespace Framework;

namespace
{
  // 65 in decimal, the number the scripts below pass to KeyIsDown and its siblings.
  constexpr unsigned VK_A = 0x41;

  // Redirects both output streams while body runs and returns the stdout text followed by the
  // stderr text, so the order between the two streams is lost. GoogleTest allows one capture per
  // stream at a time, so body must not call Captured itself.
  std::string Captured(const std::function<void()> &body)
  {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    body();
    std::string out = testing::internal::GetCapturedStdout();
    return out + testing::internal::GetCapturedStderr();
  }

  // The engine's own Lua state with the input functions and pad methods
  // published on it, driven by real events through the real pump.
  class InputScripts : public testing::Test
  {
  protected:
    // The Lua state is fetched after Initialize, and the input functions are published on it last.
    // A failed ASSERT ends SetUp and skips the test body, but TearDown still runs, which is why
    // m_engine is set before the first check.
    void SetUp() override
    {
      g_WindowActive = true;
      m_engine = new Engine();
      m_input = new InputManager();
      m_engine->AddSystem(m_input);
      m_engine->MakeWindow(nullptr, 1, false);
      ASSERT_NE(m_engine->m_window->GetHandle(), nullptr);
      Captured([this] { m_engine->Initialize(); });
      L = m_engine->GetLuaState();
      ASSERT_NE(L, nullptr);
      // Scripts hold pads through the pointer type, which shares the record's metatable.
      const TypeInfo *pointer = GET_TYPE(GamePadInput *);
      // Skipped when the pointer type already has a metatable name, so the registration is not
      // repeated.
      if (!pointer->GetMetatableName() || !*pointer->GetMetatableName())
        TypeRegistry::RegisterType<GamePadInput *>("GamePadInput*", GET_TYPE(GamePadInput)->GetMetatableName(), true);
      PublishInputFunctions(L);
      PublishInputMethods(L);
      // One update up front, so a test's own first Frame() is not the manager's first.
      Frame();
    }

    // Deletes only the engine; m_input was handed over through AddSystem and is not freed here.
    // The window flag is global and outlives the fixture, so it is set back to true for the next
    // test.
    void TearDown() override
    {
      Captured([this] { m_engine->Shutdown(); });
      delete m_engine;
      g_WindowActive = true;
    }

    // One update at roughly 60 frames a second. Key and mouse events pushed before it show up in
    // the answers after it.
    void Frame() { m_input->Update(0.0167f); }

    // The answer comes back as text because the expression is run inside tostring(), so a Lua
    // false is "false" and a missing pad is "nil".
    std::string Eval(const std::string &expression) { return Testing::LuaEval(L, expression); }
    double Number(const std::string &expression) { return Testing::LuaNumber(L, expression); }

    // For statements, where Eval takes expressions. The ASSERT leaves only this helper, not the
    // calling test, and the stack is emptied afterwards so results do not pile up between calls.
    void Run(const std::string &code)
    {
      ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
      lua_settop(L, 0);
    }

    Engine *m_engine = nullptr;
    InputManager *m_input = nullptr;
    lua_State *L = nullptr;
  };

  // A Lua expression paired with the exact text Eval must give for it.
  struct Expect
  {
    const char *expression;
    const char *value;
  };
}

TEST_F(InputScripts, EveryNameIsPublishedWhereScriptsLookForIt)
{
  for (const char *global : {"GamePad", "KeyIsDown", "KeyIsPressed", "KeyIsReleased", "MouseIsDown", "MouseIsPressed",
                             "MouseIsReleased"})
    EXPECT_EQ(Eval(std::string("type(") + global + ")"), "function") << global;
  // The methods are looked up in the Lua registry, in the metatable that pads carry, and not among
  // the globals.
  for (const char *method : {"ButtonDown", "ButtonPressed", "LeftStick", "RightStick", "Connected", "LeftTrigger",
                             "RightTrigger", "Rumble", "InDeadzone"})
    EXPECT_EQ(Eval(std::string("type(debug.getregistry().__GamePadInput_MT.") + method + ")"), "function") << method;
  EXPECT_EQ(Eval("getmetatable(GamePad(3)) == debug.getregistry().__GamePadInput_MT"), "true");
}

// Walks key A and the right button through press, hold, release and rest, one frame per step.
// Pressed and down exclude each other: the frame of the press answers pressed only, and down
// starts with the following frame.
TEST_F(InputScripts, KeyAndMouseEdgesAsScriptsSeeThem)
{
  struct Step
  {
    const char *what;
    std::function<void()> events;
    std::vector<Expect> expected;
  };
  const std::vector<Step> steps = {
    {"key and right button go down",
     [] {
       // Button 1 is the right one; the later MouseIsPressed(0) check shows that the left one did
       // not move with it.
       Platform::PushKeyEvent(VK_A, true);
       Platform::PushMouseButtonEvent(1, true, 10, 10);
     },
     {{"KeyIsPressed(65)", "true"}, {"KeyIsDown(65)", "false"}, {"KeyIsReleased(65)", "false"},
      {"MouseIsPressed(1)", "true"}, {"MouseIsDown(1)", "false"}, {"MouseIsPressed(0)", "false"}}},
    {"both held", [] {},
     {{"KeyIsPressed(65)", "false"}, {"KeyIsDown(65)", "true"}, {"MouseIsPressed(1)", "false"},
      {"MouseIsDown(1)", "true"}}},
    {"both released",
     [] {
       Platform::PushKeyEvent(VK_A, false);
       Platform::PushMouseButtonEvent(1, false, 10, 10);
     },
     {{"KeyIsDown(65)", "false"}, {"KeyIsReleased(65)", "true"}, {"MouseIsDown(1)", "false"},
      {"MouseIsReleased(1)", "true"}}},
    {"after that", [] {}, {{"KeyIsReleased(65)", "false"}, {"MouseIsReleased(1)", "false"}}},
  };
  // The steps build on each other: "both held" pushes nothing and relies on the press of the step
  // before, so their order matters.
  for (const Step &step : steps)
  {
    step.events();
    Frame();
    for (const Expect &c : step.expected)
      EXPECT_EQ(Eval(c.expression), c.value) << step.what << ": " << c.expression;
  }
}

TEST_F(InputScripts, IndexesOutsideTheirTablesAnswerNilOrFalse)
{
  // Hold what an index wrapped into range would find, so aliasing shows.
  Platform::PushKeyEvent(VK_A, true);
  Platform::PushMouseButtonEvent(0, true, 0, 0);
  // Two frames, because down is still false in the frame of the press.
  Frame();
  Frame();
  ASSERT_EQ(Eval("KeyIsDown(65)"), "true");
  ASSERT_EQ(Eval("MouseIsDown(0)"), "true");
  std::string log = Captured([this] {
    // The indexes are picked to hit something held if they were wrapped: 321 - 256 and -191 + 256
    // are both 65, the held A, and 3 modulo the three buttons is 0, the held left button. Button
    // id 14 is one past the last pad button.
    for (const Expect &c : std::vector<Expect>{{"GamePad(7)", "nil"},
                                               {"GamePad(4)", "nil"},
                                               {"GamePad(-1)", "nil"},
                                               {"type(GamePad(0))", "userdata"},
                                               {"KeyIsDown(321)", "false"},
                                               {"KeyIsDown(-191)", "false"},
                                               {"KeyIsPressed(256)", "false"},
                                               {"KeyIsReleased(-1)", "false"},
                                               {"MouseIsDown(3)", "false"},
                                               {"MouseIsDown(-1)", "false"},
                                               {"MouseIsPressed(4)", "false"},
                                               {"MouseIsReleased(3)", "false"},
                                               {"GamePad(0):ButtonDown(14)", "false"},
                                               {"GamePad(0):ButtonPressed(-1)", "false"}})
      EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
  });
  EXPECT_NE(log.find("GamePad(7): outside the pads 0..3"), std::string::npos) << log;
  EXPECT_NE(log.find("KeyIsDown(321): outside the key codes 0..255"), std::string::npos) << log;
  EXPECT_NE(log.find("MouseIsDown(3): outside the mouse buttons 0..2"), std::string::npos) << log;
  // Said once, however often a script polls it.
  std::string again = Captured([this] { Eval("GamePad(7)"); });
  // GamePad(7) was already reported in the first capture, so asking again must stay silent.
  EXPECT_EQ(again.find("GamePad(7)"), std::string::npos) << again;
}

TEST_F(InputScripts, PadReadingsThroughTheMethods)
{
  Platform::VirtualPad pad;
  ASSERT_TRUE(pad.Attach());
  // No Frame() runs between Attach and these lines, so Connected() has to answer without waiting
  // for an update.
  EXPECT_EQ(Eval("GamePad(0):Connected()"), "true");
  EXPECT_EQ(Eval("GamePad(1):Connected()"), "false");

  // Values at the edges: the full stick range, the right stick one step outside its dead zone on x
  // (8690) and just inside on y (-8689), and the triggers on both sides of their threshold.
  pad.SetThumbs(-32768, 32767, 8690, -8689);
  pad.SetTriggers(30, 31);
  pad.SetButtons(0x1000);
  Frame();
  EXPECT_EQ(Eval("type(GamePad(0):LeftStick())"), "table");
  struct NumberCase
  {
    const char *expression;
    double value;
  };
  // Sticks are divided by 32768, so -32768 gives exactly -1 while 32767 stays just below 1. A
  // trigger at 30 reads as 0, and 31 reads as 31/255, about 0.12, without being stretched to start
  // from zero.
  for (const NumberCase &c : {NumberCase{"GamePad(0):LeftStick().x", -1.0},
                              NumberCase{"GamePad(0):LeftStick().y", 32767.0 / 32768.0},
                              NumberCase{"GamePad(0):RightStick().x", 8690.0 / 32768.0},
                              NumberCase{"GamePad(0):RightStick().y", -8689.0 / 32768.0},
                              NumberCase{"GamePad(0):LeftTrigger()", 0.0},
                              NumberCase{"GamePad(0):RightTrigger()", 31.0 / 255.0}})
    EXPECT_NEAR(Number(c.expression), c.value, 1e-6) << c.expression;
  // One axis outside is enough to leave the dead zone: the right stick's y is inside, but its x is
  // not. Unlike KeyIsDown, ButtonDown is already true in the frame of the press.
  for (const Expect &c : std::vector<Expect>{{"GamePad(0):InDeadzone(false)", "false"},
                                             {"GamePad(0):InDeadzone(true)", "false"},
                                             {"GamePad(0):ButtonDown(0)", "true"},
                                             {"GamePad(0):ButtonPressed(0)", "true"},
                                             {"GamePad(0):ButtonDown(1)", "false"}})
    EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
  Frame();
  EXPECT_EQ(Eval("GamePad(0):ButtonPressed(0)"), "false");
  EXPECT_EQ(Eval("GamePad(0):ButtonDown(0)"), "true");
}

TEST_F(InputScripts, RumbleStrengthsAreClampedBeforeTheMotors)
{
  Platform::VirtualPad pad;
  ASSERT_TRUE(pad.Attach());
  Frame();
  struct Case
  {
    // Pasted into the call as Lua source, so NaN and the infinities can be written as 0/0 and 1/0.
    const char *arguments;
    uint16_t low, high;
  };
  // Strengths are limited to 0..1, scaled by 65535 and cut to whole numbers: 0.5 gives 32767.5 and
  // so 32767, 0.25 gives 16383. NaN and minus infinity end as 0, plus infinity as 65535.
  for (const Case &c : {Case{"1, 0.5", 65535, 32767}, Case{"7, -3", 65535, 0}, Case{"0/0, 0.25", 0, 16383},
                        Case{"-1/0, 1/0", 0, 65535}})
  {
    Run(std::string("GamePad(0):Rumble(") + c.arguments + ")");
    EXPECT_EQ(pad.m_lastLowRumble, c.low) << c.arguments;
    EXPECT_EQ(pad.m_lastHighRumble, c.high) << c.arguments;
  }
}

TEST_F(InputScripts, AMethodCalledWithADotIsRefusedWithAHint)
{
  Platform::VirtualPad pad;
  ASSERT_TRUE(pad.Attach());
  // With button 0 really held, a ButtonDown(0) that found its pad would answer true, so nil can
  // only mean the call was refused.
  pad.SetButtons(0x1000);
  Frame();
  Run("pad = GamePad(0) other = GamePad(2)");
  // Pad 2 has no device: a real Connected() would clear this.
  m_input->m_pads[2].m_state.m_gamepad.m_buttons = 0x2000;
  // Taken before the refused calls; pad.Rumble(1, 1) must not raise it.
  int rumbles = pad.m_rumbleCalls;
  // Each is refused with the hint, once for each place that makes the call;
  // a script makes the same mistake in a loop as easily, so past the first
  // few hints of one place the rest are counted.
  const char *const calls[] = {"pad.ButtonDown(0)", "pad.ButtonPressed(0)", "pad.LeftStick()",
                               "pad.RightStick()",  "pad.LeftTrigger()",    "pad.RightTrigger()",
                               "pad.InDeadzone(true)", "other.Connected()", "pad.Rumble(1, 1)"};
  std::string log;
  for (const char *call : calls)
  {
    std::string result;
    // Captured call by call, so result can be checked outside the capture while the log text adds
    // up.
    log += Captured([&] { result = Eval(call); });
    EXPECT_EQ(result, "nil") << call;
  }
  const std::string hint = "Couldn't find self, try using :Func() and not .Func()";
  std::size_t hints = 0;
  for (std::size_t at = log.find(hint); at != std::string::npos; at = log.find(hint, at + 1))
    ++hints;
  EXPECT_EQ(hints, std::size(calls)) << log;
  // The chunk name expected below spells out this 20, so the two must change together.
  const int looped = 20;
  const std::string loop = Captured([&] { Eval("(function() for i = 1, " + std::to_string(looped) +
                                               " do pad.ButtonDown(0) end end)()"); });
  EXPECT_EQ(TestSupport::CountOf(loop, hint), static_cast<std::size_t>(RepeatReport::s_defaultShown)) << loop;
  // The lines held back in the loop are reported only when the summary is asked for: 20 less the
  // s_defaultShown already printed.
  const std::string counted = Captured([this] { m_engine->m_repeatedLines.SummarizeAll(); });
  // The count names the place: the loop's chunk and line.
  EXPECT_NE(counted.find(" at [string \"return tostring((function() for i = 1, 20 do ...\"]:1: " +
                         std::to_string(looped - RepeatReport::s_defaultShown) + " more of these were not logged\n"),
            std::string::npos)
    << counted;
  // Neither refused call had an effect: the motors were not touched, and pad 2 still has the
  // buttons a working Connected() would have wiped.
  EXPECT_EQ(pad.m_rumbleCalls, rumbles);
  EXPECT_EQ(m_input->m_pads[2].m_state.m_gamepad.m_buttons, 0x2000);
}
