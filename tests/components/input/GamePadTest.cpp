/*
 * Checks what a GamePad component reports by writing raw pad states straight into the InputManager
 * and then asking the component. SetUp builds the engine, a space and an object with the
 * component. The tests reach the two ends through Pad() and Raw(), so a value set through Raw() is
 * what the next query on the component sees. No engine frame is run, so button history is also set
 * by hand where a test needs it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "components/input/GamePad.h"
#include "engine/core/Engine.h"
#include "engine/factory/Factory.h"
#include "modules/meta/TypeOf.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/input/InputManager.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

using namespace Framework;

namespace
{
  constexpr uint16_t kA = 0x1000;
  // Fourteen bits are set: four in 0xF000, two in 0x0300 and eight in 0x00FF. That matches the
  // button ids 0 to 13 the tests ask for.
  constexpr uint16_t kAllButtons = 0xF3FF;

  // The engine with the input manager and the game logic (which registers the
  // pad component), one space and one object carrying a GamePad.
  class GamePadTest : public testing::Test
  {
  protected:
    void SetUp() override
    {
      m_engine = new Engine();
      m_input = new InputManager();
      m_engine->AddSystem(m_input);
      m_engine->AddSystem(new GameLogic());
      // The space must come after the systems: it takes its component creators when it is made,
      // and GameLogic brings the one for GamePad.
      m_space = m_engine->CreateSpace("pads");
      GameObject *object = m_space->CreateEmptyObject();
      // The handle is kept instead of the pointer, and each later use looks the object up again,
      // so nothing depends on its address staying the same.
      m_object = object->m_self;
      auto *pad = static_cast<GamePad *>(m_space->CreateComponent(EComponent::GamePad));
      ASSERT_NE(pad, nullptr);
      m_space->GetObject(m_object)->AddComponent(pad);
    }
    void TearDown() override
    {
      m_engine->Shutdown();
      delete m_engine;
    }

    GamePad *Pad() { return m_space->GetObject(m_object)->GetComponent<GamePad>(EComponent::GamePad); }
    Platform::PadGamepad &Raw(int index) { return m_input->m_pads[index].m_state.m_gamepad; }

    Engine *m_engine = nullptr;
    InputManager *m_input = nullptr;
    GameSpace *m_space = nullptr;
    Handle m_object = Handle::null;
  };
}

TEST_F(GamePadTest, IsRegisteredByTheGameLogicAndStartsOnPadZero)
{
  ASSERT_NE(g_Factory->GetCreator(static_cast<int>(EComponent::GamePad)), nullptr);
  EXPECT_EQ(g_Factory->GetComponentType(EComponent::GamePad), GET_TYPE(GamePad));
  GamePad *pad = Pad();
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->GetGamepadIndex(), 0);
  EXPECT_EQ(pad->GetType(), EComponent::GamePad);

  Raw(0).m_buttons = kA;
  EXPECT_TRUE(pad->ButtonDown(0));
  Raw(0).m_buttons = 0;
  EXPECT_FALSE(pad->ButtonDown(0));
}

TEST_F(GamePadTest, ReadsOnlyThePadItsIndexNames)
{
  GamePad *pad = Pad();
  pad->SetGamepadIndex(2);
  EXPECT_EQ(pad->GetGamepadIndex(), 2);
  // The other three pads hold every button, so a read from the wrong pad would turn the next check
  // true.
  Raw(0).m_buttons = kAllButtons;
  Raw(1).m_buttons = kAllButtons;
  Raw(3).m_buttons = kAllButtons;
  EXPECT_FALSE(pad->ButtonDown(0));

  Raw(2).m_buttons = kA;
  // Sticks are scaled by 32768: 16384 gives 0.5 and -32768 gives exactly -1. A trigger at 255
  // gives 1, while 10 is cut to 0.
  Raw(2).m_thumbLX = 16384;
  Raw(2).m_thumbLY = -16384;
  Raw(2).m_thumbRX = -32768;
  Raw(2).m_thumbRY = 0;
  Raw(2).m_leftTrigger = 255;
  Raw(2).m_rightTrigger = 10;  // under the threshold
  EXPECT_TRUE(pad->ButtonDown(0));
  EXPECT_FALSE(pad->ButtonDown(1));
  EXPECT_FLOAT_EQ(pad->LeftStickX(), 0.5f);
  EXPECT_FLOAT_EQ(pad->LeftStickY(), -0.5f);
  EXPECT_FLOAT_EQ(pad->RightStickX(), -1.0f);
  EXPECT_FLOAT_EQ(pad->RightStickY(), 0.0f);
  EXPECT_FLOAT_EQ(pad->LeftTrigger(), 1.0f);
  EXPECT_FLOAT_EQ(pad->RightTrigger(), 0.0f);
  EXPECT_FALSE(pad->LeftInDeadzone());
  EXPECT_FALSE(pad->RightInDeadzone());

  // Pressed is down now and not down at the previous update.
  EXPECT_TRUE(pad->ButtonPressed(0));
  // Stands in for an update that saw the button held: it is still down but no longer newly
  // pressed.
  m_input->m_pads[2].m_previousDown[0] = true;
  EXPECT_FALSE(pad->ButtonPressed(0));
  EXPECT_TRUE(pad->ButtonDown(0));

  EXPECT_EQ(pad->SetGamepadIndexRef(1), 1);
  EXPECT_EQ(pad->GetGamepadIndex(), 1);
  // Pad 1 was filled above, so the last id being down shows the new index is used at once.
  EXPECT_TRUE(pad->ButtonDown(13));
}

TEST_F(GamePadTest, AnIndexOutsideTheFourPadsNamesNoPad)
{
  // Fills the real pads with extreme input and no previous buttons, so an index that was clamped
  // or wrapped onto one of them would show up in the checks below.
  for (int i = 0; i < InputManager::s_padCount; ++i)
  {
    Raw(i).m_buttons = kAllButtons;
    Raw(i).m_thumbLX = Raw(i).m_thumbRX = 32767;
    Raw(i).m_thumbLY = Raw(i).m_thumbRY = -32768;
    Raw(i).m_leftTrigger = Raw(i).m_rightTrigger = 255;
    for (bool &previous : m_input->m_pads[i].m_previousDown)
      previous = false;
  }
  GamePad *pad = Pad();
  for (int index : {-1, 4, 5, 1000, INT_MIN, INT_MAX})
  {
    SCOPED_TRACE(index);
    pad->SetGamepadIndex(index);
    for (int id = 0; id < 14; ++id)
    {
      EXPECT_FALSE(pad->ButtonDown(id));
      EXPECT_FALSE(pad->ButtonPressed(id));
    }
    EXPECT_FALSE(pad->Connected());
    EXPECT_TRUE(pad->LeftInDeadzone());
    EXPECT_TRUE(pad->RightInDeadzone());
    EXPECT_EQ(pad->LeftStickX(), 0.0f);
    EXPECT_EQ(pad->LeftStickY(), 0.0f);
    EXPECT_EQ(pad->RightStickX(), 0.0f);
    EXPECT_EQ(pad->RightStickY(), 0.0f);
    EXPECT_EQ(pad->LeftTrigger(), 0.0f);
    EXPECT_EQ(pad->RightTrigger(), 0.0f);
  }
  // Connected on a pad that is not there touched none of the real ones.
  for (int i = 0; i < InputManager::s_padCount; ++i)
    EXPECT_EQ(Raw(i).m_buttons, kAllButtons) << i;
}

TEST_F(GamePadTest, ConnectedOnAnUnconnectedPadIsFalseAndClearsItsState)
{
  // The test needs slot 3 to be empty on the machine it runs on; with a pad there it stops here.
  ASSERT_FALSE(Platform::PadSlotConnected(3));
  GamePad *pad = Pad();
  pad->SetGamepadIndex(3);
  Raw(3).m_buttons = kAllButtons;
  Raw(3).m_thumbLX = 20000;
  Raw(3).m_leftTrigger = 200;
  Raw(0).m_buttons = kA;
  // Connected is more than a query: for an empty slot it also wipes the stored state, which is why
  // the stale values are gone afterwards.
  EXPECT_FALSE(pad->Connected());
  EXPECT_EQ(Raw(3).m_buttons, 0);
  EXPECT_EQ(Raw(3).m_thumbLX, 0);
  EXPECT_EQ(Raw(3).m_leftTrigger, 0);
  EXPECT_FALSE(pad->ButtonDown(0));
  EXPECT_TRUE(pad->LeftInDeadzone());
  EXPECT_EQ(Raw(0).m_buttons, kA);  // the other pads keep theirs
}
