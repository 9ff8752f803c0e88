#include <gtest/gtest.h>

#include <string>

#include "engine/debug/LogQuote.h"
#include "engine/debug/RepeatReport.h"

using namespace Framework;

// A quote is one line of plain ASCII whatever the text holds, and short
// whatever its length; the length of a cut text follows it.
TEST(LogQuote, IsShortPlainAndEscaped)
{
  struct Case
  {
    std::string text;
    std::size_t shown;
    const char *quoted;
  };
  const Case cases[] = {
    {"plain words", 60, "\"plain words\""},
    {"", 60, "\"\""},
    {"say \"hi\" \\ there", 60, "\"say \\\"hi\\\" \\\\ there\""},
    {std::string("a\tb\r\nc\x1b[2J\x7f\xff", 12), 60, "\"a\\tb\\r\\nc\\x1b[2J\\x7f\\xff\""},
    {std::string("nul\0here", 8), 60, "\"nul\\x00here\""},
    {"abcdefghij", 4, "\"abcd...\" (10 bytes)"},
    {"abcd", 4, "\"abcd\""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(LogQuote(c.text, c.shown), c.quoted);
  EXPECT_EQ(LogQuote(std::string(15u << 20, 'x')).size(), std::string("\"\"... (15728640 bytes)").size() + 60);
}

// A text logs have always shown bare stays so while it is plain and short;
// anything else is quoted as above.
TEST(LogQuote, TextStaysBareOnlyWhilePlain)
{
  struct Case
  {
    std::string text;
    std::size_t shown;
    const char *logged;
  };
  const Case cases[] = {
    {"content/data/levels/Intro.level", 200, "content/data/levels/Intro.level"},
    {"", 200, ""},
    {"checkpoint reached at step 3", 200, "checkpoint reached at step 3"},
    {"\x1b[2J\x1b[31mX", 200, "\"\\x1b[2J\\x1b[31mX\""},
    {"Asteroid\n12:00:00 [ERROR]    forged", 200, "\"Asteroid\\n12:00:00 [ERROR]    forged\""},
    {"say \"hi\"", 200, "\"say \\\"hi\\\"\""},
    {"abcdefghij", 4, "\"abcd...\" (10 bytes)"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(LogText(c.text, c.shown), c.logged) << c.text;
}

// The first few are taken in full, the rest counted; a summary gives the
// count once and the first few are not taken again.
TEST(RepeatReport, TakesTheFirstFewThenCountsInOneLine)
{
  RepeatReport report(3);
  int taken = 0;
  for (int i = 0; i < 1000; ++i)
    taken += report.Take();
  EXPECT_EQ(taken, 3);
  EXPECT_EQ(report.HeldBack(), 997);
  testing::internal::CaptureStdout();
  report.Summarize(0, "Things");
  report.Summarize(0, "Things");
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("[ERROR]    Things: 997 more of these were not logged\n"), std::string::npos) << log;
  EXPECT_EQ(log.find('\n'), log.size() - 1) << log;
  EXPECT_FALSE(report.Take());
  EXPECT_EQ(report.HeldBack(), 1);

  RepeatReport quiet;
  testing::internal::CaptureStdout();
  quiet.Summarize(0, "Nothing");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
