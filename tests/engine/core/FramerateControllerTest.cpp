#include <gtest/gtest.h>

#include <vector>

#include "engine/core/RecordingSystem.h"
#include "engine/core/FramerateController.h"
#include "platform/clock/Clock.h"

using namespace Framework;

namespace
{
  // A controller on a counter of 600 ticks per second: 10 ticks are exactly 1/60 s.
  FramerateController &AtTestFrequency(FramerateController &frames)
  {
    *frames.m_frequency = 600;
    *frames.m_lastFrameStart = 0;
    return frames;
  }
}

TEST(FramerateController, FrameIsDueOnlyStrictlyAfterTheTarget)
{
  FramerateController frames;
  AtTestFrequency(frames);
  EXPECT_FALSE(frames.ShouldUpdateAt(9));
  EXPECT_FALSE(frames.ShouldUpdateAt(10));  // exactly 1/60 s is not enough
  EXPECT_TRUE(frames.ShouldUpdateAt(11));
  // The next frame counts from the start of this one.
  EXPECT_FALSE(frames.ShouldUpdateAt(21));
  EXPECT_TRUE(frames.ShouldUpdateAt(22));
  EXPECT_DOUBLE_EQ(frames.GetFrameTime(), 11.0 / 600.0);
}

TEST(FramerateController, ALateFrameIsNotMadeUp)
{
  FramerateController frames;
  AtTestFrequency(frames);
  ASSERT_TRUE(frames.ShouldUpdateAt(11));
  // A 50 ms update: the next frame is due at once, the one after 1/60 s later.
  EXPECT_TRUE(frames.ShouldUpdateAt(11 + 30));
  EXPECT_FALSE(frames.ShouldUpdateAt(41 + 10));
  EXPECT_TRUE(frames.ShouldUpdateAt(41 + 11));
}

TEST(FramerateController, StepIsAlwaysTheFixedConstant)
{
  FramerateController frames;
  AtTestFrequency(frames);
  EXPECT_EQ(frames.GetDt(), 0.0167f);
  ASSERT_TRUE(frames.ShouldUpdateAt(600));  // a whole second late
  EXPECT_EQ(frames.GetDt(), 0.0167f);
}

TEST(FramerateController, ElapsedTimeNeverOverflows)
{
  // On a 1 GHz counter the product of ticks and 10^9 overflows 64 bits after
  // about 18 s; the elapsed time must stay exact long after that.
  const uint64_t ghz = 1000000000ull;
  EXPECT_DOUBLE_EQ(FramerateController::ElapsedSeconds(0, 20 * ghz, ghz), 20.0);
  EXPECT_DOUBLE_EQ(FramerateController::ElapsedSeconds(5 * ghz, 5 * ghz + ghz / 4, ghz), 0.25);
  const uint64_t day = 86400ull * ghz;
  EXPECT_DOUBLE_EQ(FramerateController::ElapsedSeconds(day, day + ghz / 60, ghz),
                   static_cast<double>(ghz / 60) / 1e9);
}

TEST(FramerateController, SleepLeavesOneMillisecond)
{
  struct Case
  {
    double remaining;
    uint32_t sleep;
  };
  const Case cases[] = {{0.005, 4}, {0.0015, 0}, {0.0009, 0}, {-0.002, 0}, {0.0166, 15}};
  for (const Case &c : cases)
    EXPECT_EQ(FramerateController::SleepFor(c.remaining), c.sleep) << c.remaining;
}

TEST(FramerateController, TimesEverySystemByName)
{
  std::vector<std::string> journal;
  Testing::RecordingSystem input("VantorInput", journal);
  Testing::RecordingSystem logic("GameLogic", journal);
  std::vector<ISystem *> systems{&input, &logic};

  FramerateController frames;
  frames.InitTiming(systems);
  ASSERT_EQ(frames.GetTimings().size(), 2u);
  ASSERT_TRUE(frames.ShouldUpdateAt(Platform::QueryCounter() + *frames.m_frequency));

  float total = 0.0f;
  for (ISystem *system : systems)
  {
    frames.StartTiming();
    Platform::SleepMilliseconds(2);
    double seconds = frames.EndTiming(system->GetName().c_str());
    EXPECT_GE(seconds, 0.0015);
    float stored = *frames.GetTimings().at(system->GetName());
    EXPECT_EQ(stored, static_cast<float>(seconds));
    total += stored;
  }
  EXPECT_FLOAT_EQ(frames.GetSystemTotal(), total);

  // A new due frame starts the total again.
  ASSERT_TRUE(frames.ShouldUpdateAt(*frames.m_lastFrameStart + *frames.m_frequency));
  EXPECT_EQ(frames.GetSystemTotal(), 0.0f);
}

TEST(FramerateController, FramesPerSecondCopy)
{
  FramerateController frames;
  AtTestFrequency(frames);
  ASSERT_TRUE(frames.ShouldUpdateAt(12));  // 1/50 s
  float *fps = frames.GetFPS();
  EXPECT_FLOAT_EQ(*fps, 50.0f);
  EXPECT_EQ(fps, frames.GetFPS());
}
