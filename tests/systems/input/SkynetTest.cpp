/*
 * Tests Skynet, which plays pads without a real device by writing made-up button and stick states
 * into InputManager's records. The fixture's Frame() updates the manager first and the bot second,
 * so what a test reads afterwards is the bot's latest write. Most tests set m_on directly; one
 * goes through the F8 key.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/math/Random.h"
#include "platform/pad/Pad.h"
#include "platform/window/Window.h"
#include "systems/input/InputManager.h"
#include "systems/input/Skynet.h"

using namespace Framework;

namespace
{
  class Bot : public testing::Test
  {
  protected:
    void SetUp() override
    {
      // Fixed seeds make the rolls repeat from run to run, so the tests that count or wait for
      // them do not vary.
      SeedRandom(4242);
      std::srand(17);
      g_WindowActive = true;
      m_engine = new Engine();
      m_input = new InputManager();
      m_bot = new Skynet(0);
      m_engine->AddSystem(m_input);
      m_engine->AddSystem(m_bot);
      m_engine->MakeWindow(nullptr, 1, false);
      m_engine->Initialize();
    }
    void TearDown() override
    {
      m_engine->Shutdown();
      delete m_engine;
    }
    // The order matters: with the bot first, the manager's update would run between the bot's
    // write and the test's read.
    void Frame()
    {
      m_input->Update(0.0167f);
      m_bot->Update(0.0167f);
    }
    // The release is only queued here and is taken in by the next Frame(), so at least one frame
    // has to pass before a second F8 can count as a new press.
    void PressF8()
    {
      Platform::PushKeyEvent(0x77, true);
      Frame();
      Platform::PushKeyEvent(0x77, false);
    }

    Engine *m_engine = nullptr;
    InputManager *m_input = nullptr;
    Skynet *m_bot = nullptr;
  };

  // Compares the packet number as well as the buttons, triggers and sticks, so a state counts as
  // cleared only when all of it is zero.
  bool IsZero(const Platform::PadState &state)
  {
    const Platform::PadGamepad &p = state.m_gamepad;
    return state.m_packetNumber == 0 && p.m_buttons == 0 && p.m_leftTrigger == 0 && p.m_rightTrigger == 0 &&
           p.m_thumbLX == 0 && p.m_thumbLY == 0 && p.m_thumbRX == 0 && p.m_thumbRY == 0;
  }
}

TEST_F(Bot, StartsOffAndF8SwitchesItOnAndOffClearingEveryPad)
{
  EXPECT_EQ(m_bot->m_on, 0);
  EXPECT_EQ(*static_cast<int *>(m_bot->GetDebugData()), 0);
  PressF8();
  EXPECT_EQ(m_bot->m_on, 1);
  // 70 frames is past the 61 that the first roll takes.
  for (int i = 0; i < 70; ++i)
    Frame();
  EXPECT_FALSE(IsZero(m_input->m_pads[1].m_state));
  // The bot does not play pad 0, so this hand-set button shows that switching off clears the pads
  // it never wrote to as well.
  m_input->m_pads[0].m_state.m_gamepad.m_buttons = 0x1000;
  PressF8();
  EXPECT_EQ(m_bot->m_on, 0);
  for (const GamePadInput &pad : m_input->m_pads)
    EXPECT_TRUE(IsZero(pad.m_state));
}

TEST_F(Bot, PlaysOnlyUnconnectedPadsOneToThree)
{
  Platform::VirtualPad first, second;
  ASSERT_TRUE(first.Attach());   // slot 0
  ASSERT_TRUE(second.Attach());  // slot 1: a real pad drives it
  second.SetButtons(Platform::PAD_START);
  m_bot->m_on = 1;
  // Long enough for several rolls on pads 2 and 3, while the timers of pads 0 and 1 must still
  // hold their starting value of 60.
  for (int i = 0; i < 200; ++i)
    Frame();
  EXPECT_EQ(m_input->m_pads[0].m_state.m_gamepad.m_thumbLX, 0);
  EXPECT_EQ(m_input->m_pads[1].m_state.m_gamepad.m_buttons, Platform::PAD_START);
  EXPECT_EQ(m_bot->m_bots[1].m_buttonTimer, 60);  // frozen while connected
  EXPECT_EQ(m_bot->m_bots[1].m_stickTimer, 60);
  EXPECT_FALSE(IsZero(m_input->m_pads[2].m_state));
  EXPECT_FALSE(IsZero(m_input->m_pads[3].m_state));
  EXPECT_EQ(m_bot->m_bots[0].m_buttonTimer, 60);  // pad 0 is never played
}

TEST_F(Bot, FirstChangeAfterSixtyOneFramesThenWithinItsTimers)
{
  m_bot->m_on = 1;
  // The timers start at 60 and count down one a frame, so 60 frames leave the pad untouched and
  // the 61st makes the first roll.
  for (int i = 0; i < 60; ++i)
  {
    Frame();
    ASSERT_TRUE(IsZero(m_input->m_pads[3].m_state)) << i;
  }
  Frame();
  EXPECT_FALSE(IsZero(m_input->m_pads[3].m_state));  // sticks always move on a roll
  for (int i = 0; i < 500; ++i)
  {
    Frame();
    for (int p = 1; p < 4; ++p)
    {
      ASSERT_GE(m_bot->m_bots[p].m_buttonTimer, 0);
      ASSERT_LE(m_bot->m_bots[p].m_buttonTimer, 60);
      ASSERT_GE(m_bot->m_bots[p].m_stickTimer, 0);
      ASSERT_LE(m_bot->m_bots[p].m_stickTimer, 90);
    }
  }
}

TEST_F(Bot, RollsGiveOnlyPlausibleButtons)
{
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 3000; ++i)
  {
    Skynet::Bot bot;
    Skynet::RollButtons(bot);
    uint16_t buttons = bot.m_state.m_gamepad.m_buttons;
    // Only the four face bits 0xF000 and the bits 0x0100 and 0x0200 may be set.
    ASSERT_EQ(buttons & ~0xF300, 0) << std::hex << buttons;
    int faces = __builtin_popcount(buttons & 0xF000);
    // Also keeps faces within the three entries of seen.
    ASSERT_LE(faces, 2);
    ++seen[faces];
    ASSERT_GE(bot.m_buttonTimer, 1);
    ASSERT_LE(bot.m_buttonTimer, 60);
    Skynet::RollSticks(bot);
    ASSERT_GE(bot.m_stickTimer, 30);
    ASSERT_LE(bot.m_stickTimer, 90);
    ASSERT_GE(bot.m_state.m_gamepad.m_thumbLX, -32767);
  }
  // No face button about 60 % of the time, one about 20 %, two about 20 %.
  EXPECT_NEAR(seen[0] / 3000.0, 0.60, 0.05);
  EXPECT_NEAR(seen[1] / 3000.0, 0.20, 0.05);
  EXPECT_NEAR(seen[2] / 3000.0, 0.20, 0.05);
}

TEST_F(Bot, ANewlyPressedBotButtonAnswersPressedTwice)
{
  // The manager's flags of a botted pad lag the bot's writes, so a new press
  // answers in the frame of the roll and in the next (every roll lasts two frames).
  GamePadInput &pad = m_input->m_pads[1];
  m_bot->m_on = 1;
  bool hadA = false;
  for (int i = 0; i < 3000; ++i)
  {
    Frame();
    bool hasA = pad.ButtonDown(PAD_BUTTON_A);
    // Only a change from not held to held counts, so an A carried over from the roll before is not
    // taken for a new press.
    if (hasA && !hadA)
    {
      EXPECT_TRUE(pad.ButtonPressed(PAD_BUTTON_A));
      Frame();
      ASSERT_TRUE(pad.ButtonDown(PAD_BUTTON_A));
      EXPECT_TRUE(pad.ButtonPressed(PAD_BUTTON_A));
      Frame();
      // A new roll may already have dropped A by the third frame, so the last check applies only
      // while it is still held.
      if (pad.ButtonDown(PAD_BUTTON_A))
      {
        EXPECT_FALSE(pad.ButtonPressed(PAD_BUTTON_A));
      }
      return;
    }
    hadA = hasA;
  }
  // Reached only if 3000 frames pass without a new A.
  FAIL() << "the bot never pressed A";
}
