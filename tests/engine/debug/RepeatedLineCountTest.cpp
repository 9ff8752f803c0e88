// The count that holds the lines a script can have written without end: the
// same line is written a few times, then counted, with the count written
// while it goes on and when it stops; a different one is written at once;
// and what it keeps stays small however many texts it is given.
#include <gtest/gtest.h>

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
// makes) is still held: a few texts of a kind are told apart, then texts of
// one shape (digits aside) share a count, then the kind's texts all share
// one; a different message still has its own, and what is kept stays the
// same size.
TEST(RepeatedLineCount, TextsThatNeverRepeatAreHeldAndKeepNothing)
{
  const int shown = RepeatReport::s_defaultShown;
  const int texts = RepeatedLines::s_textsPerKind;
  const int asked = 60000;
  struct Case
  {
    const char *name;
    std::string (*text)(int);
    int written;
    std::size_t tracked;
    const char *counted;
  };
  const Case cases[] = {
    {"a counter",
     [](int i) { return "x.lua:1: number " + std::to_string(i) + std::string(5000, 'y'); },
     texts + shown, static_cast<std::size_t>(texts + 1), "(and others of its shape): "},
    {"a word",
     [](int i) {
       std::string word;
       for (int n = i; n > 0 || word.empty(); n /= 26)
         word += static_cast<char>('a' + n % 26);
       return "x.lua:1: no field " + word;
     },
     2 * texts + shown, static_cast<std::size_t>(2 * texts + 1), "Lua error (of other texts): "},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    RepeatedLines lines;
    int written = 0;
    for (int i = 0; i < asked; ++i)
      written += lines.Take(0, "Lua error", c.text(i));
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(lines.Tracked(), c.tracked);
    // Another kind is not held by the first one's texts.
    EXPECT_TRUE(lines.Take(0, "LuaError", "x"));
    testing::internal::CaptureStdout();
    lines.SummarizeAll();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find(std::string(c.counted) + std::to_string(asked - c.written)), std::string::npos) << log;
    EXPECT_LT(log.size(), 4000u);
  }

  // After a counter's flood, a different message is written at once.
  RepeatedLines lines;
  for (int i = 0; i < asked; ++i)
    lines.Take(0, "Lua error", "x.lua:1: number " + std::to_string(i));
  EXPECT_TRUE(lines.Take(0, "Lua error", "x.lua:7: attempt to index a nil value"));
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
