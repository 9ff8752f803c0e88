// The count that holds the lines a script can have written without end: the
// same line is written a few times, then counted, with the count written
// while it goes on and when it stops; a different one is written at once;
// and what it keeps stays small however many texts it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "engine/debug/RepeatReport.h"
#include "engine/debug/RepeatedLines.h"
#include "support/TextCount.h"

using namespace Framework;

TEST(RepeatedLineCount, OneLineAFrameIsWrittenAFewTimesThenCountedNowAndThen)
{
  RepeatedLines lines;
  const int shown = RepeatReport::s_defaultShown;
  const int frames = 650;
  int written = 0;
  testing::internal::CaptureStdout();
  for (int frame = 0; frame < frames; ++frame)
  {
    written += lines.Take(0, "Lua error", "a.lua:3: boom");
    // A different error, once, late in the run: written at once.
    if (frame == 400)
    {
      EXPECT_TRUE(lines.Take(0, "Lua error", "b.lua:9: other"));
    }
    lines.EndFrame();
  }
  const std::string during = testing::internal::GetCapturedStdout();
  EXPECT_EQ(written, shown);
  // While it goes on, a count every few seconds of frames.
  const std::size_t counts = TestSupport::CountOf(during, "Lua error: a.lua:3: boom: ");
  EXPECT_EQ(counts, static_cast<std::size_t>(frames / RepeatedLines::s_summaryFrames)) << during;
  EXPECT_EQ(TestSupport::CountOf(during, "so far, and they go on"), counts) << during;

  // When it stops, the rest is counted once it has been quiet a while.
  testing::internal::CaptureStdout();
  for (std::uint64_t frame = 0; frame < RepeatedLines::s_quietFrames; ++frame)
    lines.EndFrame();
  const std::string after = testing::internal::GetCapturedStdout();
  EXPECT_EQ(TestSupport::CountOf(after, "Lua error: a.lua:3: boom: "), 1u) << after;
  EXPECT_EQ(TestSupport::CountOf(after, "go on"), 0u) << after;
  EXPECT_EQ(TestSupport::CountOf(after, "\n"), 1u) << after;

  // Every count of the run adds up to what was held back.
  const std::string all = during + after;
  int counted = 0;
  for (std::size_t at = all.find("boom: "); at != std::string::npos; at = all.find("boom: ", at + 1))
    counted += std::stoi(all.substr(at + 6));
  EXPECT_EQ(counted, frames - shown);
}

TEST(RepeatedLineCount, HeldBackLinesAreCountedAtTheEnd)
{
  testing::internal::CaptureStdout();
  {
    RepeatedLines lines;
    for (int i = 0; i < 20000; ++i)
      lines.Take(1, "texture names that cannot be used");
  }
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("texture names that cannot be used: " + std::to_string(20000 - RepeatReport::s_defaultShown) +
                     " more of these were not logged\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(TestSupport::CountOf(log, "\n"), 1u) << log;
}

// A script whose message changes every time (a counter in it, or a word it
// makes) is still held: a kind writes a few new texts at once per count
// period, and as many again of a shape (digits aside) not written lately;
// a few more of a new shape are held back and written when the next period
// begins (or at the end); the rest are counted, texts of a shape written
// lately by their shape's count, the others by the kind's. A different
// message still has its own, and what is kept stays the same size, in one
// frame and over many.
TEST(RepeatedLineCount, TextsThatNeverRepeatAreHeldAndKeepNothing)
{
  const int fresh = RepeatedLines::s_newPerPeriod;
  const int held = RepeatedLines::s_heldPerKind;
  const int texts = RepeatedLines::s_textsPerKind;
  const int asked = 60000;
  struct Case
  {
    const char *name;
    std::string (*text)(int);
    // Written at once, held back to be written later, and lines known (the
    // texts with a count of their own, and one count for the rest).
    int written;
    int late;
    std::size_t tracked;
    const char *counted;
  };
  const Case cases[] = {
    {"a counter",
     [](int i) { return "x.lua:1: number " + std::to_string(i) + std::string(5000, 'y'); },
     fresh, 0, static_cast<std::size_t>(std::min(fresh, texts) + 1), "(and others of its shape): "},
    {"a word",
     [](int i) {
       std::string word;
       for (int n = i; n > 0 || word.empty(); n /= 26)
         word += static_cast<char>('a' + n % 26);
       return "x.lua:1: no field " + word;
     },
     2 * fresh, held, static_cast<std::size_t>(std::min(2 * fresh, texts) + 1), "Lua error (of other texts): "},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    {
      // All in one frame.
      RepeatedLines lines;
      int written = 0;
      for (int i = 0; i < asked; ++i)
        written += lines.Take(0, "Lua error", c.text(i));
      EXPECT_EQ(written, c.written);
      EXPECT_EQ(lines.Tracked(), c.tracked);
      EXPECT_EQ(lines.Held(), static_cast<std::size_t>(c.late));
      EXPECT_LE(lines.Remembered(), RepeatedLines::s_seenPerKind);
      // Another kind is not held by the first one's texts.
      EXPECT_TRUE(lines.Take(0, "LuaError", "x"));
      testing::internal::CaptureStdout();
      lines.SummarizeAll();
      const std::string log = testing::internal::GetCapturedStdout();
      const std::string count = std::string(c.counted) + std::to_string(asked - c.written - c.late);
      EXPECT_NE(log.find(count), std::string::npos) << log;
      EXPECT_EQ(TestSupport::CountOf(log, "held back"), static_cast<std::size_t>(c.late)) << log;
      EXPECT_LT(log.size(), 4000u);
    }
    {
      // One a frame, for many periods: a bounded number of lines a period,
      // and nothing kept grows.
      const int periods = 10;
      const int frames = periods * static_cast<int>(RepeatedLines::s_summaryFrames);
      RepeatedLines lines;
      int written = 0;
      std::size_t most = 0;
      testing::internal::CaptureStdout();
      for (int frame = 0; frame < frames; ++frame)
      {
        written += lines.Take(0, "Lua error", c.text(frame));
        lines.EndFrame();
        most = std::max(most, lines.Tracked() + lines.Held());
        ASSERT_LE(lines.Remembered(), RepeatedLines::s_seenPerKind);
      }
      lines.SummarizeAll();
      const std::string log = testing::internal::GetCapturedStdout();
      EXPECT_GE(written, periods * c.written / 2);
      EXPECT_LE(written, periods * c.written);
      // Each period: the texts written at once and later, and its counts.
      EXPECT_LE(TestSupport::CountOf(log, "\n"), static_cast<std::size_t>(periods * (c.written + c.late + 3)))
          << log.substr(0, 4000);
      EXPECT_LE(most, static_cast<std::size_t>(RepeatedLines::s_textsPerKind + RepeatedLines::s_shapesPerKind +
                                               RepeatedLines::s_heldPerKind + 1));
      // Every text was written, held or counted, once.
      int counted = 0;
      for (std::size_t at = log.find("these were not logged"); at != std::string::npos;
           at = log.find("these were not logged", at + 1))
      {
        const std::size_t end = log.rfind(" more of", at);
        const std::size_t begin = log.rfind(": ", end) + 2;
        counted += std::stoi(log.substr(begin, end - begin));
      }
      EXPECT_EQ(written + static_cast<int>(TestSupport::CountOf(log, "held back")) + counted, frames)
          << log.substr(0, 4000);
    }
  }

  // After a counter's flood, a different message is written at once, in the
  // same frame or in any later one while the counter goes on.
  testing::internal::CaptureStdout();
  {
    RepeatedLines lines;
    for (int i = 0; i < asked; ++i)
      lines.Take(0, "Lua error", "x.lua:1: number " + std::to_string(i));
    EXPECT_TRUE(lines.Take(0, "Lua error", "x.lua:7: attempt to index a nil value"));
    for (int frame = 0; frame < 1000; ++frame)
    {
      lines.Take(0, "Lua error", "x.lua:1: number " + std::to_string(asked + frame));
      if (frame == 500)
      {
        EXPECT_TRUE(lines.Take(0, "Lua error", "y.lua:2: attempt to call a nil value"));
      }
      lines.EndFrame();
    }
  }
  testing::internal::GetCapturedStdout();
}

// Twenty handlers of one broken script each raise their own message on every
// frame, and another script raises an error once, later: every one of them is
// written in full, the one-off at once or, while the handlers' first burst has
// used the period's room for new texts, when the next period begins; the
// handlers' messages are then counted, and the lines stay bounded.
TEST(RepeatedLineCount, ANewTextIsWrittenBehindManyThatRecurEveryFrame)
{
  const char *names[] = {"spider", "bat",   "rat",   "snake", "wolf",  "crow",  "slime",
                         "ghost",  "golem", "troll", "imp",   "wisp",  "boar",  "moth",
                         "crab",   "eel",   "toad",  "lynx",  "viper", "hound"};
  const int handlers = static_cast<int>(std::size(names));
  const int shown = RepeatReport::s_defaultShown;
  const std::uint64_t period = RepeatedLines::s_summaryFrames;
  struct Case
  {
    const char *name;
    // The frame of the one-off, and the last frame it may be written in.
    int raised;
    int writtenBy;
  };
  // While the first burst has used the period's room, and once it has room.
  const Case cases[] = {{"in the burst's period", 100, static_cast<int>(period)},
                        {"in a later period", 450, 450}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    const int frames = 1000;
    const std::string oneOff = "other.lua:5: attempt to call field 'Fire' (a nil value)";
    RepeatedLines lines;
    std::string log;
    int writtenAt = -1;
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < frames; ++frame)
    {
      for (const char *name : names)
      {
        const std::string text = std::string("enemies.lua:12: enemy ") + name + " has no target";
        if (lines.Take(0, "Lua error", text))
          std::printf("Lua error: %s\n", text.c_str());
      }
      if (frame == c.raised && lines.Take(0, "Lua error", oneOff))
        std::printf("Lua error: %s\n", oneOff.c_str());
      lines.EndFrame();
      std::fflush(stdout);
      if (writtenAt < 0)
      {
        log += testing::internal::GetCapturedStdout();
        if (log.find(oneOff) != std::string::npos)
          writtenAt = frame;
        testing::internal::CaptureStdout();
      }
    }
    lines.SummarizeAll();
    log += testing::internal::GetCapturedStdout();

    // The one-off, once and in full.
    EXPECT_GE(writtenAt, c.raised);
    EXPECT_LE(writtenAt, c.writtenBy) << log.substr(0, 6000);
    EXPECT_EQ(TestSupport::CountOf(log, oneOff), 1u) << log.substr(0, 6000);
    // Every handler's own message is written in full, the first few times
    // only, and counted.
    for (const char *name : names)
    {
      const std::string text = std::string("enemy ") + name + " has no target";
      EXPECT_GE(TestSupport::CountOf(log, text + "\n"), 1u) << name;
      EXPECT_LE(TestSupport::CountOf(log, text + "\n"), static_cast<std::size_t>(shown)) << name;
    }
    // Bounded: each handler's few lines, the one-off, and a count a handler
    // (or one for several) every period.
    const std::size_t periods = frames / period + 1;
    const std::size_t bound = static_cast<std::size_t>(handlers * shown + 1) + periods * (handlers + 2);
    EXPECT_LE(TestSupport::CountOf(log, "\n"), bound) << log.substr(0, 6000);
    EXPECT_LE(lines.Tracked(), static_cast<std::size_t>(handlers + 3));
  }
}

// Long quiet, a line is news again; and without the engine's count every
// line is written.
TEST(RepeatedLineCount, ALineLongQuietIsWrittenAgain)
{
  {
    RepeatedLines lines;
    for (int i = 0; i < RepeatReport::s_defaultShown; ++i)
      EXPECT_TRUE(lines.Take(0, "kind"));
    EXPECT_FALSE(lines.Take(0, "kind"));
    testing::internal::CaptureStdout();
    for (std::uint64_t frame = 0; frame < 2 * RepeatedLines::s_summaryFrames; ++frame)
      lines.EndFrame();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(lines.Take(0, "kind"));
    EXPECT_TRUE(TakeRepeatedLine(0, "kind"));
  }
  for (int i = 0; i < 100; ++i)
    EXPECT_TRUE(TakeRepeatedLine(0, "kind"));
}
