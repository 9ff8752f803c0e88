/*
 * Spins a slot machine without a controller and checks when its reels land, what it reports and
 * where its strip comes to rest. Each test builds an object, binds callbacks if it needs them and
 * steps frames until the spin is over. The callbacks are plain functions that leave what they
 * receive in file-level variables, which SetUp clears before each test. Further tests change the
 * machine in mid-spin, give it odd symbol counts or take it off its draw event.
 */
#include "components/match/slots/SlotMachine.h"

#include "components/match/slots/SlotTestObjects.h"
#include "modules/lua/LuaEngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // BindFunction takes the function as a template argument, so a callback can't capture anything
  // and has to leave its data here.
  std::vector<int> s_finished;
  int s_finishedCalls = 0;
  void PickFour(int, int *result) { *result = 4; }
  void Finished(std::vector<int> *results)
  {
    ++s_finishedCalls;
    // Copies the list, so the tests can read it after the callback has returned.
    s_finished = *results;
  }

  class SlotMachineTest : public LuaEngineTest
  {
  protected:
    void SetUp() override
    {
      LuaEngineTest::SetUp();
      s_finished.clear();
      s_finishedCalls = 0;
      m_space = m_engine->CreateSpace("slots");
    }

    template <typename Edit>
    Handle Make(Edit edit)
    {
      return MakeSlotObject(m_space, false, edit)->m_self;
    }
    Handle Make()
    {
      return Make([](GameObject *) {});
    }
    SlotMachine *Machine(Handle object) { return MachineOf(m_space, object); }
    void Step(int frames)
    {
      for (int i = 0; i < frames; ++i)
        Frame();
    }

    GameSpace *m_space = nullptr;
  };
}

TEST_F(SlotMachineTest, ThreeReelsLandInTurnAfterTheirTimesAndFinishOnce)
{
  Handle object = Make();
  SlotMachine *machine = Machine(object);
  machine->SetFinishedCallback(machine->m_self, BindFunction<&Finished>());
  std::vector<float> landed(3, -1.0f);
  float t = 0.0f;
  // The cap of 600 frames is about 10 seconds, well past the last landing at 3.4, so a machine
  // that never finishes fails the test instead of hanging it.
  for (int frame = 0; frame < 600 && s_finishedCalls == 0; ++frame)
  {
    Frame();
    t += 0.0167f;
    machine = Machine(object);
    for (int i = 0; i < 3; ++i)
      if (landed[i] < 0.0f && !machine->Reels()[i].spinning)
        landed[i] = t;
  }
  ASSERT_EQ(s_finishedCalls, 1);
  // A reel lands in the update its stop begins, or within a few frames.
  EXPECT_NEAR(landed[0], 3.0f, 0.1f);
  // The reels land 0.2 seconds apart. The tolerance of 0.1 is half that gap, so reels landing in
  // the wrong order would be noticed.
  EXPECT_NEAR(landed[1], 3.2f, 0.1f);
  EXPECT_NEAR(landed[2], 3.4f, 0.1f);
  ASSERT_EQ(s_finished.size(), 3u);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_GE(s_finished[i], 0);
    EXPECT_LE(s_finished[i], 2);
    // The window shows the top edge of the symbol landed on.
    const SlotReel &reel = machine->Reels()[i];
    // Position is measured in strip lengths, each holding three symbols here: result 2 rests at 2
    // / 3, about 0.667.
    EXPECT_NEAR(reel.position, s_finished[i] / 3.0f, 1e-4f);
    EXPECT_FLOAT_EQ(reel.window, 0.33f);
  }
  EXPECT_FALSE(machine->IsSpinning());
  // Once in its life.
  Step(400);
  EXPECT_EQ(s_finishedCalls, 1);
}

// On a strip of three symbols result 4 rests at 4 / 3, one whole strip plus one symbol, and so
// shows the same picture as result 1. The reported value stays 4 and is not wrapped.
TEST_F(SlotMachineTest, AChosenResultBeyondTheStripShowsItsRepeat)
{
  Handle object = Make();
  SlotMachine *machine = Machine(object);
  machine->SetReelResultCallback(machine->m_self, BindFunction<&PickFour>());
  machine->SetFinishedCallback(machine->m_self, BindFunction<&Finished>());
  Step(300);
  ASSERT_EQ(s_finishedCalls, 1);
  EXPECT_EQ(s_finished, (std::vector<int>{4, 4, 4}));
  EXPECT_NEAR(Machine(object)->Reels()[0].position, 4.0f / 3.0f, 1e-4f);
}

TEST_F(SlotMachineTest, ACallbackWhoseOwnerIsGoneIsNotCalled)
{
  Handle object = Make();
  Handle other = Make();
  SlotMachine *machine = Machine(object);
  // The callback belongs to the other object's machine, which is destroyed before the first frame.
  // The spin must still end, only without the call.
  machine->SetFinishedCallback(Machine(other)->m_self, BindFunction<&Finished>());
  m_space->GetObject(other)->Destroy();
  Step(300);
  EXPECT_EQ(s_finishedCalls, 0);
  EXPECT_FALSE(Machine(object)->IsSpinning());
}

TEST_F(SlotMachineTest, RebuildingDuringASpinStillFinishesWithOneResultPerReel)
{
  Handle object = Make();
  SlotMachine *machine = Machine(object);
  machine->SetFinishedCallback(machine->m_self, BindFunction<&Finished>());
  Step(30);
  ASSERT_TRUE(Machine(object)->IsSpinning());
  for (int count : {5, 1})
  {
    Machine(object)->SetNumSlots(count);
    EXPECT_EQ(Machine(object)->Reels().size(), static_cast<std::size_t>(count));
    // Changing the count in mid-spin sets all the new reels spinning, so five and then one are
    // still to land, whatever the old reels had done.
    EXPECT_EQ(Machine(object)->ReelsStillSpinning(), count);
    Step(10);
  }
  Step(400);
  ASSERT_EQ(s_finishedCalls, 1);
  EXPECT_EQ(s_finished.size(), 1u);
}

TEST_F(SlotMachineTest, NoSymbolsOrAFlatStripStillLands)
{
  // With 0, -3 or 1 symbols the only result left is 0. The counter is cleared by hand because
  // SetUp runs once for the whole loop.
  for (int options : {0, -3, 1})
  {
    s_finishedCalls = 0;
    Handle object = Make([&](GameObject *o) { o->GetComponent<SlotMachine>(EComponent::SlotMachine)->slotOptions = options; });
    SlotMachine *machine = Machine(object);
    machine->SetFinishedCallback(machine->m_self, BindFunction<&Finished>());
    Step(300);
    EXPECT_EQ(s_finishedCalls, 1) << options;
    for (int result : s_finished)
      EXPECT_EQ(result, 0) << options;
    m_space->GetObject(object)->Destroy();
    Step(1);
  }
}

TEST_F(SlotMachineTest, FreshReelsStartAtRandomPlacesAcrossTheStrip)
{
  Handle object = Make();
  std::vector<float> positions;
  for (int i = 0; i < 200; ++i)
  {
    Machine(object)->Rebuild();
    for (const SlotReel &reel : Machine(object)->Reels())
    {
      EXPECT_GE(reel.position, 0.0f);
      EXPECT_LE(reel.position, 1000.0f / 300.0f);
      positions.push_back(reel.position);
    }
  }
  // std::unique removes only neighbouring duplicates, so the positions must be sorted first. The
  // 200 rebuilds of three reels give 600 of them.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  EXPECT_GT(positions.size(), 100u);
  // Not only whole numbers: the places fall between symbols too.
  int fractional = 0;
  for (float p : positions)
    if (std::fabs(p - std::round(p)) > 0.01f)
      ++fractional;
  EXPECT_GT(fractional, 50);
}

TEST_F(SlotMachineTest, RemoveDisconnectsTheDrawEventThatWasConnected)
{
  struct Case
  {
    int layer;
    const char *event;
  };
  // Layers 0, 1 and 2 each have their own draw event, and a layer outside that range, such as 7,
  // falls back to Draw.
  for (Case c : {Case{0, "PreDraw"}, Case{1, "Draw"}, Case{2, "PostDraw"}, Case{7, "Draw"}})
  {
    Handle object = Make([&](GameObject *o) { o->GetComponent<SlotMachine>(EComponent::SlotMachine)->m_layer = c.layer; });
    Handle self = Machine(object)->m_self;
    HookManager &hooks = m_space->GetHooks();
    ASSERT_NE(hooks.Find(c.event), nullptr);
    EXPECT_TRUE(hooks.Find(c.event)->IsConnected(self)) << c.layer;
    // The layer edited after the machine connected its draw.
    Machine(object)->m_layer = (c.layer + 1) % 3;
    // The layer now names another event than the one connected: 0 became 1, and 7 became 8 % 3 =
    // 2. Remove must therefore go by the event it connected to, or the old connection would
    // outlive the machine.
    Machine(object)->Remove();
    EXPECT_FALSE(hooks.Find(c.event)->IsConnected(self)) << c.layer;
    EXPECT_FALSE(hooks.Find("LogicUpdate")->IsConnected(self)) << c.layer;
    m_space->GetObject(object)->Destroy();
    Step(1);
  }
}
