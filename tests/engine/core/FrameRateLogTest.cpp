#include <gtest/gtest.h>

#include <string>

#include "engine/core/FrameRateLog.h"

using namespace Framework;

namespace
{
  // A counter of 1000 ticks a second: one tick is a millisecond.
  constexpr uint64_t FREQUENCY = 1000;

  // One frame as the engine runs it: two update systems and the drawing one,
  // then the picture at the given tick.
  bool Frame(FrameRateLog &log, uint64_t at, double inputMs, double logicMs, double drawMs)
  {
    log.AddSystem(0, "VantorInput", inputMs / 1000.0, false);
    log.AddSystem(1, "GameLogic", logicMs / 1000.0, false);
    log.AddSystem(2, "VantorGraphics", drawMs / 1000.0, true);
    return log.EndPictureAt(at, FREQUENCY);
  }

  FrameRateLog Enabled()
  {
    FrameRateLog log;
    log.m_enabled = true;
    return log;
  }
}

TEST(FrameRateLog, ReportsTheStretchSplitIntoUpdateDrawAndBetween)
{
  FrameRateLog log = Enabled();
  // Start-up work before the first picture is no frame the player sees.
  EXPECT_FALSE(Frame(log, 0, 300.0, 300.0, 300.0));
  // 20 ms pictures: 0.5 + 1.5 ms of update, 15 ms of drawing, 3 ms waiting.
  for (uint64_t at = 20; at < 5000; at += 20)
    ASSERT_FALSE(Frame(log, at, 0.5, 1.5, 15.0)) << at;
  ASSERT_TRUE(Frame(log, 5000, 0.5, 1.5, 15.0));

  const FrameRateLog::Report &report = log.GetReport();
  EXPECT_EQ(report.pictures, 250);
  EXPECT_DOUBLE_EQ(report.seconds, 5.0);
  EXPECT_DOUBLE_EQ(report.FramesPerSecond(), 50.0);
  EXPECT_NEAR(report.msPerPicture, 20.0, 1e-9);
  EXPECT_NEAR(report.updateMs, 2.0, 1e-9);
  EXPECT_NEAR(report.drawMs, 15.0, 1e-9);
  EXPECT_NEAR(report.betweenMs, 3.0, 1e-9);
  EXPECT_NEAR(report.slowestMs, 20.0, 1e-9);
  ASSERT_EQ(report.systems.size(), 3u);
  EXPECT_EQ(report.systems[0].first, "VantorInput");
  EXPECT_NEAR(report.systems[1].second, 1.5, 1e-9);
  EXPECT_EQ(report.systems[2].first, "VantorGraphics");

  EXPECT_EQ(report.RateLine(), "Frame rate: 50.0 fps, 20.00 ms a frame (update 2.00 ms, draw 15.00 ms, "
                               "between 3.00 ms; slowest 20.0 ms) over 250 frames in 5.0 s");
  EXPECT_EQ(report.SystemsLine(), "Frame time by system: VantorInput 0.50 ms, GameLogic 1.50 ms, "
                                  "VantorGraphics 15.00 ms");
}

TEST(FrameRateLog, EachStretchStartsAfreshAndKeepsItsSlowestPicture)
{
  FrameRateLog log = Enabled();
  Frame(log, 0, 0.0, 0.0, 0.0);
  for (uint64_t at = 10; at <= 5000; at += 10)
    Frame(log, at, 1.0, 1.0, 1.0);
  ASSERT_EQ(log.GetReport().pictures, 500);

  // The next stretch: one picture of 400 ms among 25 ms ones.
  uint64_t at = 5000;
  bool reported = false;
  while (!reported)
  {
    at += at == 5100 ? 400 : 25;
    reported = Frame(log, at, 0.0, 2.0, 20.0);
  }
  const FrameRateLog::Report &report = log.GetReport();
  EXPECT_GE(report.seconds, FrameRateLog::INTERVAL);
  EXPECT_NEAR(report.slowestMs, 400.0, 1e-9);
  EXPECT_NEAR(report.updateMs, 2.0, 1e-9);
  EXPECT_NEAR(report.drawMs, 20.0, 1e-9);
  EXPECT_NEAR(report.msPerPicture, report.seconds * 1000.0 / report.pictures, 1e-9);
}

TEST(FrameRateLog, OffItNeverReports)
{
  FrameRateLog log;
  for (uint64_t at = 0; at <= 12000; at += 20)
    ASSERT_FALSE(Frame(log, at, 1.0, 1.0, 1.0)) << at;
  EXPECT_EQ(log.GetReport().pictures, 0);
}
