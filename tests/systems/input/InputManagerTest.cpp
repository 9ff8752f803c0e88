/*
 * Checks the keyboard, mouse and pad answers of InputManager directly from C++, including edges,
 * dead zones, scaling, rumble and bad indices. A test pushes platform events or sets a VirtualPad,
 * calls Frame() for one manager update, and reads the result through the static Keyboard and Mouse
 * calls or the records in m_pads. Edges depend on how many updates have passed, so the number and
 * place of the Frame() calls are part of each case.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "platform/pad/Pad.h"
#include "platform/window/Window.h"
#include "systems/input/InputManager.h"

using namespace Framework;

namespace
{
  // The engine with its window and the input system; every frame goes through
  // SDL's queue and the real pump.
  class Input : public testing::Test
  {
  protected:
    // The system is added and the window made before Initialize. If the window has no handle, the
    // ASSERT skips the test body, and TearDown still finds a valid m_engine.
    void SetUp() override
    {
      g_WindowActive = true;
      m_engine = new Engine();
      m_input = new InputManager();
      m_engine->AddSystem(m_input);
      m_engine->MakeWindow(nullptr, 1, false);
      ASSERT_NE(m_engine->m_window->GetHandle(), nullptr);
      m_engine->Initialize();
      Frame();
    }
    // m_input is not deleted here, since AddSystem gave it to the engine. The global window flag
    // is set again so that the next test does not inherit a changed one.
    void TearDown() override
    {
      m_engine->Shutdown();
      delete m_engine;
      g_WindowActive = true;
    }
    void Frame() { m_input->Update(0.0167f); }

    Engine *m_engine = nullptr;
    InputManager *m_input = nullptr;
  };

  // The three answers for one key or button, read after the same update.
  struct Edges
  {
    bool pressed, down, released;
  };

  Edges KeyEdges(unsigned key) { return {Keyboard::IsPressed(key), Keyboard::IsDown(key), Keyboard::IsReleased(key)}; }
  Edges MouseEdges(unsigned b) { return {Mouse::IsPressed(b), Mouse::IsDown(b), Mouse::IsReleased(b)}; }

  // Compares flag by flag, so a failure names both the step and the flag that differed.
  void ExpectEdges(Edges actual, Edges expected, const char *what)
  {
    EXPECT_EQ(actual.pressed, expected.pressed) << what << " pressed";
    EXPECT_EQ(actual.down, expected.down) << what << " down";
    EXPECT_EQ(actual.released, expected.released) << what << " released";
  }

  constexpr unsigned VK_A = 0x41;
}

TEST_F(Input, KeyEdgesFrameByFrame)
{
  struct Step
  {
    const char *what;
    std::vector<std::pair<bool, bool>> events;  // (down, repeat) pushed before the frame
    Edges expected;
  };
  // Repeat messages for a held key do not count as a new press. When down and up arrive before the
  // same update only released is seen, so a very short tap never answers pressed.
  const Step steps[] = {
    {"press", {{true, false}}, {true, false, false}},
    {"held, no message", {}, {false, true, false}},
    {"auto-repeat", {{true, true}, {true, true}}, {false, true, false}},
    {"release", {{false, false}}, {false, false, true}},
    {"up", {}, {false, false, false}},
    {"press and release in one frame", {{true, false}, {false, false}}, {false, false, true}},
    {"after that", {}, {false, false, false}},
  };
  for (const Step &step : steps)
  {
    for (auto [down, repeat] : step.events)
      Platform::PushKeyEvent(VK_A, down, repeat);
    Frame();
    ExpectEdges(KeyEdges(VK_A), step.expected, step.what);
  }
}

// Alt and F10 are swallowed on the way in. F5 goes the same way afterwards and does arrive, which
// shows that the pump was running and the two were really held back.
TEST_F(Input, SystemKeysNeverReachTheKeyState)
{
  Platform::PushKeyEvent(0x12, true);  // Alt
  Platform::PushKeyEvent(0x79, true);  // F10
  Frame();
  EXPECT_FALSE(Keyboard::IsPressed(0x12));
  EXPECT_FALSE(Keyboard::IsPressed(0x79));
  Platform::PushKeyEvent(0x74, true);  // F5 is an ordinary key
  Frame();
  EXPECT_TRUE(Keyboard::IsPressed(0x74));
}

TEST_F(Input, MouseEdgesAndPosition)
{
  Platform::PushMouseMotionEvent(120, 340);
  Platform::PushMouseButtonEvent(1, true, 120, 340);
  Frame();
  ExpectEdges(MouseEdges(1), {true, false, false}, "right press");
  ExpectEdges(MouseEdges(0), {false, false, false}, "left untouched");
  EXPECT_EQ(Mouse::GetPosition(), Vec2(120, 340));
  Frame();
  ExpectEdges(MouseEdges(1), {false, true, false}, "right held");
  // Down and up before one update, as in the key test: the click shows up as a release alone.
  Platform::PushMouseButtonEvent(2, true, 0, 0);
  Platform::PushMouseButtonEvent(2, false, 0, 0);
  Platform::PushMouseButtonEvent(1, false, 0, 0);
  Frame();
  ExpectEdges(MouseEdges(2), {false, false, true}, "middle click in one frame");
  ExpectEdges(MouseEdges(1), {false, false, true}, "right release");
}

// 256 is one past the last key code and 3 one past the last mouse button; 0xFFFFFFFF is what -1
// becomes as an unsigned index. GetPad answers null outside 0..3.
TEST_F(Input, IndicesOutsideTheirTablesAreNeverDown)
{
  for (unsigned key : {256u, 1000u, 0xFFFFFFFFu})
  {
    EXPECT_FALSE(Keyboard::IsDown(key));
    EXPECT_FALSE(Keyboard::IsPressed(key));
    EXPECT_FALSE(Keyboard::IsReleased(key));
  }
  for (unsigned button : {3u, 0xFFFFFFFFu})
  {
    EXPECT_FALSE(Mouse::IsDown(button));
    EXPECT_FALSE(Mouse::IsPressed(button));
  }
  EXPECT_EQ(m_input->GetPad(-1), nullptr);
  EXPECT_EQ(m_input->GetPad(4), nullptr);
  EXPECT_NE(m_input->GetPad(3), nullptr);
  EXPECT_FALSE(m_input->m_pads[0].ButtonDown(14));
  EXPECT_FALSE(m_input->m_pads[0].ButtonPressed(-1));
}

TEST_F(Input, PadButtonsByIdWithPressedEdges)
{
  Platform::VirtualPad pad;
  ASSERT_TRUE(pad.Attach());
  GamePadInput &record = m_input->m_pads[0];
  // Indexed by button id, and the bits are not in id order: id 0 is 0x1000, id 4 is 0x0001 and id
  // 10 is 0x0040.
  const uint16_t masks[PAD_BUTTON_COUNT] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0001, 0x0002, 0x0004,
                                            0x0008, 0x0100, 0x0200, 0x0040, 0x0080, 0x0010, 0x0020};
  for (int id = 0; id < PAD_BUTTON_COUNT; ++id)
  {
    pad.SetButtons(masks[id]);
    Frame();
    // Tries all the ids against the one held bit, so two ids sharing a mask would show.
    for (int other = 0; other < PAD_BUTTON_COUNT; ++other)
      EXPECT_EQ(record.ButtonDown(other), other == id) << id << " " << other;
    EXPECT_TRUE(record.ButtonPressed(id)) << id;
    Frame();
    EXPECT_TRUE(record.ButtonDown(id)) << id;
    EXPECT_FALSE(record.ButtonPressed(id)) << id;
    // Lets go and updates once more, so the next id starts from a pad at rest.
    pad.SetButtons(0);
    Frame();
  }
}

TEST_F(Input, PadSticksTriggersAndDeadZones)
{
  Platform::VirtualPad pad;
  ASSERT_TRUE(pad.Attach());
  GamePadInput &record = m_input->m_pads[0];
  // Raw stick values and whether each stick should count as resting.
  struct StickCase
  {
    int16_t lx, ly, rx, ry;
    bool leftDead, rightDead;
  };
  // The limits are 7849 for the left stick and 8689 for the right. Each axis is judged by itself:
  // 7850 on both right axes is about 11100 from the centre, yet still inside because neither axis
  // passes 8689.
  const StickCase cases[] = {
    {7849, -7849, 8689, -8689, true, true},  // the boundaries are inside
    {7850, 0, 8690, 0, false, false},
    {0, -7850, 0, -8690, false, false},
    {0, 0, 7850, 7850, true, true},  // the right stick's zone is wider
  };
  for (const StickCase &c : cases)
  {
    pad.SetThumbs(c.lx, c.ly, c.rx, c.ry);
    Frame();
    EXPECT_EQ(record.InDeadzone(false), c.leftDead) << c.lx << "," << c.ly;
    EXPECT_EQ(record.InDeadzone(true), c.rightDead) << c.rx << "," << c.ry;
  }
  // Division by 32768 reaches -1 exactly but tops out at 32767/32768, about 0.99997.
  pad.SetThumbs(-32768, 32767, 32767, -32768);
  Frame();
  EXPECT_FLOAT_EQ(record.LeftStick().x, -1.0f);
  EXPECT_FLOAT_EQ(record.LeftStick().y, 0.99996948f);
  EXPECT_FLOAT_EQ(record.RightStick().x, 0.99996948f);
  EXPECT_FLOAT_EQ(record.RightStick().y, -1.0f);

  // 30 is the last trigger value read as zero; 31 comes through as 31/255, and 255 as a full 1.
  pad.SetTriggers(30, 31);
  Frame();
  EXPECT_EQ(record.LeftTrigger(), 0.0f);
  EXPECT_FLOAT_EQ(record.RightTrigger(), 31.0f / 255.0f);
  pad.SetTriggers(255, 0);
  Frame();
  EXPECT_FLOAT_EQ(record.LeftTrigger(), 1.0f);
  EXPECT_EQ(record.RightTrigger(), 0.0f);
}

TEST_F(Input, RumbleIsScaledAndClamped)
{
  Platform::VirtualPad pad;
  ASSERT_TRUE(pad.Attach());
  Frame();
  // The first argument drives the low motor, the second the high one. Half strength is 32767.5,
  // cut to 32767; 7 is limited to 1 and -3 to 0 before scaling.
  m_input->m_pads[0].Rumble(1.0f, 0.5f);
  EXPECT_EQ(pad.m_lastLowRumble, 65535);
  EXPECT_EQ(pad.m_lastHighRumble, 32767);
  m_input->m_pads[0].Rumble(7.0f, -3.0f);
  EXPECT_EQ(pad.m_lastLowRumble, 65535);
  EXPECT_EQ(pad.m_lastHighRumble, 0);
}

TEST_F(Input, AnUnreadablePadKeepsItsStateAndConnectedClearsIt)
{
  // No device is attached for pad 2, so the button is put into its state by hand.
  GamePadInput &record = m_input->m_pads[2];
  record.m_state.m_gamepad.m_buttons = 0x1000;
  Frame();
  EXPECT_TRUE(record.ButtonDown(PAD_BUTTON_A));  // a failed read keeps what was there
  // The call itself wipes the record, so the check that the button was kept has to come before it.
  EXPECT_FALSE(record.Connected());
  EXPECT_FALSE(record.ButtonDown(PAD_BUTTON_A));
  EXPECT_EQ(record.m_state.m_packetNumber, 0u);
}

// SetRightStick writes straight into the pad's state, so no Frame() is needed. Values are stored
// as whole stick steps of about 0.00003, hence the small tolerance.
TEST_F(Input, KeyboardAimWritesTheRightStick)
{
  GamePadInput &record = m_input->m_pads[0];
  record.SetRightStick(Vec2(1.0f, -1.0f));
  EXPECT_FALSE(record.InDeadzone(true));
  EXPECT_NEAR(record.RightStick().x, 1.0f, 1e-4f);
  EXPECT_NEAR(record.RightStick().y, -1.0f, 1e-4f);
  record.SetRightStick(Vec2(0.0f, 0.0f));
  EXPECT_TRUE(record.InDeadzone(true));
  record.SetRightStick(Vec2(std::nanf(""), 0.5f));  // a broken aim is no aim on that axis
  EXPECT_EQ(record.RightStick().x, 0.0f);
  EXPECT_NEAR(record.RightStick().y, 0.5f, 1e-4f);
}
