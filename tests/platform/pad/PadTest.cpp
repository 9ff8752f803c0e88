#include <gtest/gtest.h>

#include "platform/pad/Pad.h"
#include "platform/window/Window.h"

#include <memory>
#include <string>

using namespace Platform;

namespace
{
  class Pads : public testing::Test
  {
  protected:
    void SetUp() override { ASSERT_TRUE(InitPads()); }
    void TearDown() override { ShutdownPads(); }
  };
}

TEST_F(Pads, EmptySlotsReportNotConnectedAndKeepTheRecord)
{
  PadState state;
  state.m_packetNumber = 77;
  state.m_gamepad.m_buttons = PAD_A;
  for (uint32_t user = 0; user < PAD_MAX_USERS + 2; ++user)
  {
    EXPECT_EQ(PadGetState(user, &state), PAD_NOT_CONNECTED) << user;
    EXPECT_EQ(state.m_packetNumber, 77u);
    EXPECT_EQ(state.m_gamepad.m_buttons, PAD_A);
  }
  PadVibration vibration;
  EXPECT_EQ(PadSetState(0, &vibration), PAD_NOT_CONNECTED);
}

TEST_F(Pads, VirtualPadReadsInXInputShape)
{
  VirtualPad pad;
  ASSERT_TRUE(pad.Attach());
  PadState state;
  ASSERT_EQ(PadGetState(0, &state), PAD_SUCCESS);
  EXPECT_EQ(state.m_gamepad.m_buttons, 0);
  EXPECT_EQ(state.m_gamepad.m_leftTrigger, 0);
  EXPECT_EQ(state.m_gamepad.m_thumbLX, 0);
  uint32_t packet = state.m_packetNumber;

  const uint16_t all = PAD_DPAD_UP | PAD_DPAD_DOWN | PAD_DPAD_LEFT | PAD_DPAD_RIGHT | PAD_START | PAD_BACK |
                       PAD_LEFT_THUMB | PAD_RIGHT_THUMB | PAD_LEFT_SHOULDER | PAD_RIGHT_SHOULDER | PAD_A | PAD_B |
                       PAD_X | PAD_Y;
  for (uint16_t mask : {uint16_t(PAD_A), uint16_t(PAD_B), uint16_t(PAD_X), uint16_t(PAD_Y),
                        uint16_t(PAD_DPAD_UP), uint16_t(PAD_DPAD_DOWN), uint16_t(PAD_DPAD_LEFT),
                        uint16_t(PAD_DPAD_RIGHT), uint16_t(PAD_START), uint16_t(PAD_BACK),
                        uint16_t(PAD_LEFT_THUMB), uint16_t(PAD_RIGHT_THUMB), uint16_t(PAD_LEFT_SHOULDER),
                        uint16_t(PAD_RIGHT_SHOULDER), all})
  {
    pad.SetButtons(mask);
    ASSERT_EQ(PadGetState(0, &state), PAD_SUCCESS);
    EXPECT_EQ(state.m_gamepad.m_buttons, mask) << std::hex << mask;
    EXPECT_NE(state.m_packetNumber, packet);
    packet = state.m_packetNumber;
  }
  // An unchanged pad keeps its packet number.
  ASSERT_EQ(PadGetState(0, &state), PAD_SUCCESS);
  EXPECT_EQ(state.m_packetNumber, packet);

  struct ThumbCase
  {
    int16_t x, y;
  };
  for (ThumbCase c : {ThumbCase{-32768, 32767}, ThumbCase{32767, -32768}, ThumbCase{7849, -7849}, ThumbCase{0, 1}})
  {
    pad.SetThumbs(c.x, c.y, c.y, c.x);
    ASSERT_EQ(PadGetState(0, &state), PAD_SUCCESS);
    EXPECT_EQ(state.m_gamepad.m_thumbLX, c.x);
    EXPECT_EQ(state.m_gamepad.m_thumbLY, c.y);
    EXPECT_EQ(state.m_gamepad.m_thumbRX, c.y);
    EXPECT_EQ(state.m_gamepad.m_thumbRY, c.x);
  }
  for (uint8_t t : {uint8_t(0), uint8_t(30), uint8_t(31), uint8_t(128), uint8_t(255)})
  {
    pad.SetTriggers(t, static_cast<uint8_t>(255 - t));
    ASSERT_EQ(PadGetState(0, &state), PAD_SUCCESS);
    EXPECT_EQ(state.m_gamepad.m_leftTrigger, t);
    EXPECT_EQ(state.m_gamepad.m_rightTrigger, 255 - t);
  }
}

TEST_F(Pads, RumbleReachesThePad)
{
  VirtualPad pad;
  ASSERT_TRUE(pad.Attach());
  PadVibration vibration;
  vibration.m_leftMotorSpeed = 65535;
  vibration.m_rightMotorSpeed = 32767;
  ASSERT_EQ(PadSetState(0, &vibration), PAD_SUCCESS);
  EXPECT_EQ(pad.m_lastLowRumble, 65535);
  EXPECT_EQ(pad.m_lastHighRumble, 32767);
}

TEST_F(Pads, HotPlugKeepsTheOtherSlots)
{
  VirtualPad first, second, third;
  ASSERT_TRUE(first.Attach());
  EXPECT_TRUE(PadSlotConnected(0));
  ASSERT_TRUE(second.Attach());
  EXPECT_TRUE(PadSlotConnected(1));
  ASSERT_TRUE(third.Attach());
  EXPECT_TRUE(PadSlotConnected(2));
  third.SetButtons(PAD_Y);

  second.Detach();
  EXPECT_TRUE(PadSlotConnected(0));
  EXPECT_FALSE(PadSlotConnected(1));
  EXPECT_TRUE(PadSlotConnected(2));
  PadState state;
  ASSERT_EQ(PadGetState(2, &state), PAD_SUCCESS);
  EXPECT_EQ(state.m_gamepad.m_buttons, PAD_Y);  // still the third pad

  // A new pad takes the first free slot.
  VirtualPad fourth;
  ASSERT_TRUE(fourth.Attach());
  fourth.SetButtons(PAD_START);
  ASSERT_EQ(PadGetState(1, &state), PAD_SUCCESS);
  EXPECT_EQ(state.m_gamepad.m_buttons, PAD_START);
  EXPECT_FALSE(PadSlotConnected(3));
}

// A virtual pad that outlives the pads' shutdown (a test's pad destroyed
// after the engine it drove) lets go of the joystick SDL freed with it: it
// reads as detached, attaches afresh when asked, and its end touches nothing.
TEST_F(Pads, AVirtualPadOutlivingTheShutdownIsLetGo)
{
  VirtualPad stale;
  ASSERT_TRUE(stale.Attach());
  {
    VirtualPad gone;
    ASSERT_TRUE(gone.Attach());
    ShutdownPads();
    gone.SetButtons(PAD_B);
  }
  EXPECT_FALSE(stale.IsAttached());
  ASSERT_TRUE(InitPads());
  EXPECT_FALSE(stale.IsAttached());
  EXPECT_FALSE(PadSlotConnected(0));
  ASSERT_TRUE(stale.Attach());
  EXPECT_TRUE(PadSlotConnected(0));
  stale.SetButtons(PAD_A);
  PadState state;
  ASSERT_EQ(PadGetState(0, &state), PAD_SUCCESS);
  EXPECT_EQ(state.m_gamepad.m_buttons, PAD_A);
}

// A virtual pad destroyed while stale, with no call on it first (a test's pad
// that outlives the engine it drove, destroyed before anything else asks it),
// hands SDL nothing of the joystick SDL freed: SDL has no complaint about a
// joystick (its one error text, read through the platform's video error), and
// a pad attached since, which SDL may have given the freed joystick's memory,
// is left attached and read.
TEST_F(Pads, AStaleVirtualPadDestroyedFirstTouchesNothing)
{
  for (bool restarted : {false, true})
  {
    const char *row = restarted ? "destroyed after the pads started again" : "destroyed after the pads' shutdown";
    auto stale = std::make_unique<VirtualPad>();
    ASSERT_TRUE(stale->Attach()) << row;
    ShutdownPads();
    VirtualPad fresh;
    if (restarted)
    {
      ASSERT_TRUE(InitPads()) << row;
      ASSERT_TRUE(fresh.Attach()) << row;
    }
    const std::string before = LastVideoError();
    stale.reset();
    EXPECT_EQ(LastVideoError(), before) << row;
    if (!restarted)
      ASSERT_TRUE(InitPads()) << row;
    else
    {
      EXPECT_TRUE(PadSlotConnected(0)) << row;
      fresh.SetButtons(PAD_Y);
      PadState state;
      ASSERT_EQ(PadGetState(0, &state), PAD_SUCCESS) << row;
      EXPECT_EQ(state.m_gamepad.m_buttons, PAD_Y) << row;
    }
  }
}
