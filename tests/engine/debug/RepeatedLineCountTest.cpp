// The count that holds the lines a script can have written without end: the
// same line is written a few times, then counted, with the count written
// while it goes on and when it stops; a different one is written at once;
// and what it keeps stays small however many texts it is given.
#include <gtest/gtest.h>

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

namespace
{
  // The sum of every count written ("...: N more of these were not logged")
  // in a log, or of those of one line.
  int CountedIn(const std::string &log, const std::string &what = {})
  {
    int counted = 0;
    const std::string tail = " more of these were not logged";
    for (std::size_t at = log.find(tail); at != std::string::npos; at = log.find(tail, at + 1))
    {
      const std::size_t number = log.rfind(": ", at) + 2;
      const std::string named = what + ": ";
      if (what.empty() || (number >= named.size() && log.compare(number - named.size(), named.size(), named) == 0))
        counted += std::stoi(log.substr(number, at - number));
    }
    return counted;
  }

  // The log's lines without the time and level in front of each.
  std::string Bare(const std::string &log)
  {
    std::string bare;
    for (std::size_t at = 0; at < log.size();)
    {
      std::size_t end = log.find('\n', at);
      end = end == std::string::npos ? log.size() : end + 1;
      std::size_t text = log.find("]", at);
      text = text == std::string::npos || text >= end ? at : log.find_first_not_of(' ', text + 1);
      bare += log.substr(text, end - text);
      at = end;
    }
    return bare;
  }
}

// A flood of places that each come once (a million chunks of their own, all
// failing in one frame) writes a frame's new places and one count for the
// rest, and keeps no more places than a kind holds, and a new place in the
// next frame is still written; places past a period's room are written when
// the next period has room for them; every take is written or counted, once.
TEST(RepeatedLineCount, NewPlacesPastAPeriodsRoomShareOneCountAndKeepLittle)
{
  const int fresh = RepeatedLines::s_newPerPeriod;
  {
    RepeatedLines lines;
    const int asked = 1000000;
    int written = 0;
    for (int i = 0; i < asked; ++i)
      written += lines.Take(0, "Lua error", "chunk" + std::to_string(i) + ":1");
    EXPECT_EQ(written, RepeatedLines::s_newPerFrame);
    EXPECT_EQ(lines.Tracked(), RepeatedLines::s_placesPerKind);
    // Another kind has room of its own.
    EXPECT_TRUE(lines.Take(0, "LuaError", "x.lua:1"));
    testing::internal::CaptureStdout();
    lines.EndFrame();
    EXPECT_TRUE(lines.Take(0, "Lua error", "after.lua:1"));
    lines.SummarizeAll();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(TestSupport::CountOf(log, "\n"), 1u) << log;
    EXPECT_EQ(CountedIn(log, "Lua error (of others)"), asked - RepeatedLines::s_newPerFrame) << log;
  }
  {
    // More places failing every frame than a period writes: the rest are
    // written, each in full, once the next period begins.
    const int places = fresh + 36;
    const int frames = 700;
    RepeatedLines lines;
    std::string log;
    int written = 0;
    int firstWrittenLate = -1;
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < frames; ++frame)
    {
      for (int place = 0; place < places; ++place)
      {
        const std::string key = "enemies.lua:" + std::to_string(place + 1);
        if (lines.Take(0, "Lua error", key))
        {
          ++written;
          std::printf("Lua error: %s: enemy %d has no target\n", key.c_str(), place);
          if (place == places - 1 && firstWrittenLate < 0)
            firstWrittenLate = frame;
        }
      }
      lines.EndFrame();
    }
    lines.SummarizeAll();
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(firstWrittenLate, static_cast<int>(RepeatedLines::s_summaryFrames) +
                                  (places - fresh - 1) / RepeatedLines::s_newPerFrame)
        << log.substr(0, 4000);
    for (int place = 0; place < places; ++place)
    {
      const std::string line = ": enemy " + std::to_string(place) + " has no target\n";
      EXPECT_EQ(TestSupport::CountOf(log, line), static_cast<std::size_t>(RepeatReport::s_defaultShown)) << place;
    }
    EXPECT_EQ(written + CountedIn(log), places * frames) << log.substr(0, 4000);
    // Each place's few lines and a count of each (or of the others) a period.
    const std::size_t periods = frames / RepeatedLines::s_summaryFrames + 1;
    EXPECT_LE(TestSupport::CountOf(log, "\n"),
              static_cast<std::size_t>(places * RepeatReport::s_defaultShown) + periods * (places + 1))
        << log.substr(0, 4000);
  }
}

// A kind keeps a bounded number of places: when a new place is written, the
// one heard from least lately goes, its count written as it goes; the ones
// heard from again stay and keep their counts; every take is written or
// counted once.
TEST(RepeatedLineCount, PlacesPastWhatAKindKeepsAreForgottenLeastLatelyFirst)
{
  const std::size_t kept = RepeatedLines::s_placesPerKind;
  const int perFrame = RepeatedLines::s_newPerFrame;
  const int shown = RepeatReport::s_defaultShown;
  static_assert(RepeatedLines::s_placesPerKind % RepeatedLines::s_newPerFrame == 0);
  static_assert(RepeatedLines::s_placesPerKind <= 2 * RepeatedLines::s_newPerPeriod);
  RepeatedLines lines;
  const auto key = [](std::size_t i) { return "p" + std::to_string(i) + ".lua:1"; };
  testing::internal::CaptureStdout();
  // Every place written: a frame's room at a time, over the end of one
  // count period and the start of the next. p0 and p1 are written their few
  // times and counted once.
  const std::uint64_t period = RepeatedLines::s_summaryFrames;
  const std::uint64_t start = period - kept / perFrame / 2;
  for (std::uint64_t frame = 0; frame < start; ++frame)
    lines.EndFrame();
  for (std::size_t i = 0; i < kept; ++i)
  {
    for (int take = 0; take <= (i < 2 ? shown : 0); ++take)
      lines.Take(0, "Lua error", key(i));
    if (i % perFrame == static_cast<std::size_t>(perFrame - 1))
      lines.EndFrame();
  }
  EXPECT_EQ(lines.Tracked(), kept);
  // Before the first would be forgotten, each is heard from again, p1 first
  // and p0 last; then the next period's first new place comes: p1 goes,
  // with its count.
  const std::uint64_t retaken = start + period - 1;
  for (std::uint64_t frame = start + kept / perFrame; frame < retaken; ++frame)
    lines.EndFrame();
  EXPECT_EQ(lines.Tracked(), kept);
  for (std::size_t i = 1; i <= kept; ++i)
    lines.Take(0, "Lua error", key(i % kept));
  for (std::uint64_t frame = retaken; frame < 2 * period; ++frame)
    lines.EndFrame();
  const std::string before = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(lines.Take(0, "Lua error", "new.lua:1"));
  const std::string forgotten = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Bare(forgotten), "Lua error: " + key(1) + ": 1 more of these were not logged\n") << Bare(before);
  EXPECT_EQ(lines.Tracked(), kept);
  // p1 comes again: new, and written; p2, now heard from least lately, goes
  // with nothing to say.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(lines.Take(0, "Lua error", key(1)));
  EXPECT_EQ(lines.Tracked(), kept);
  lines.SummarizeAll();
  const std::string end = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Bare(end), "Lua error: " + key(0) + ": 1 more of these were not logged\n");
}

// Twenty places of one broken script each fail on every frame, and another
// place fails once, later: every one of them is written in full, the one-off
// in the frame it comes, whether the twenty came in that period or before;
// the twenty are then counted, and the lines stay bounded.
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
  // In the period of the twenty's first lines, and in a later one.
  const Case cases[] = {{"in the burst's period", 100, 100},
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
  {
    // A place quiet for a count period is forgotten: what is kept follows
    // what comes now, and the place is news again.
    RepeatedLines lines;
    for (int i = 0; i < 3 * RepeatReport::s_defaultShown; ++i)
      lines.Take(0, "Lua error", "a.lua:3");
    EXPECT_TRUE(lines.Take(0, "Lua error", "b.lua:4"));
    testing::internal::CaptureStdout();
    for (std::uint64_t frame = 1; frame < RepeatedLines::s_summaryFrames; ++frame)
      lines.EndFrame();
    EXPECT_EQ(lines.Tracked(), 2u);
    lines.EndFrame();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines.Tracked(), 0u);
    EXPECT_EQ(Bare(log), "Lua error: a.lua:3: " + std::to_string(2 * RepeatReport::s_defaultShown) +
                       " more of these were not logged\n");
    EXPECT_TRUE(lines.Take(0, "Lua error", "a.lua:3"));
  }
  for (int i = 0; i < 100; ++i)
    EXPECT_TRUE(TakeRepeatedLine(0, "kind"));
}
