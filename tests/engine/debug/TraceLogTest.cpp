#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <regex>
#include <string>

#include "engine/debug/Assert.h"
#include "engine/debug/TraceLog.h"

using namespace Framework;

namespace
{
  // Runs a log call into a temporary file and returns what it wrote.
  template <typename Call>
  std::string Capture(TraceLog &log, Call call)
  {
    FILE *file = std::tmpfile();
    log.m_file = file;
    call();
    log.m_file = nullptr;
    std::string text;
    std::rewind(file);
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
      text.append(buffer, read);
    std::fclose(file);
    return text;
  }

  struct LevelCase
  {
    int level;
    const char *tag;  // empty: the line is dropped
  };

  class TraceLogLevels : public testing::TestWithParam<LevelCase>
  {
  };
}

TEST_P(TraceLogLevels, WritesHeaderAndMessageOrDrops)
{
  TraceLog log;
  const LevelCase &c = GetParam();
  std::string text = Capture(log, [&] { log.Log(c.level, "value %d", 42); });
  if (c.tag[0] == '\0')
  {
    EXPECT_EQ(text, "");
    return;
  }
  // "HH:MM:SS" then the padded tag, so messages of every level line up.
  std::regex line("^[0-2][0-9]:[0-5][0-9]:[0-6][0-9] " + std::string(c.tag) + "value 42\n$");
  EXPECT_TRUE(std::regex_match(text, line)) << text;
  EXPECT_EQ(text.find("value 42"), 9u + std::string("[WARNING]  ").size());
}

INSTANTIATE_TEST_SUITE_P(Levels, TraceLogLevels,
                         testing::Values(LevelCase{0, "\\[ERROR\\]    "}, LevelCase{1, "\\[WARNING\\]  "},
                                         LevelCase{2, "\\[DEBUG\\]    "}, LevelCase{3, ""}));

TEST(TraceLog, PublishesItselfAndWithdraws)
{
  {
    TraceLog log;
    EXPECT_EQ(g_TraceLog, &log);
    EXPECT_EQ(log.m_verbosity, 2);
  }
  EXPECT_EQ(g_TraceLog, nullptr);
}

TEST(TraceLog, GoesToStandardOutputWithoutAFile)
{
  TraceLog log;
  testing::internal::CaptureStdout();
  log.Log(0, "to stdout");
  Trace(1, "through the global");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("[ERROR]    to stdout\n"), std::string::npos);
  EXPECT_NE(out.find("[WARNING]  through the global\n"), std::string::npos);
}

TEST(TraceLog, TimeOfDayIsTwoDigitFields)
{
  char time[16];
  TimeOfDay(time);
  EXPECT_TRUE(std::regex_match(std::string(time), std::regex("^[0-2][0-9]:[0-5][0-9]:[0-6][0-9]$"))) << time;
}

namespace
{
  struct AssertCase
  {
    const char *name;
    const char *format;  // null: no message given
    const char *argument;
    std::string expected;
  };

  class AssertLines : public testing::TestWithParam<AssertCase>
  {
  };
}

TEST_P(AssertLines, PrintsPositionAndMessageThenReturns)
{
  const AssertCase &c = GetParam();
  testing::internal::CaptureStderr();
  if (c.format)
    AssertPrint("expr", "engine/factory/Factory", 51, c.format, c.argument);
  else
    AssertPrint("expr", "engine/factory/Factory", 51, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
  Messages, AssertLines,
  testing::Values(
    AssertCase{"Formatted", "Invalid level: %s", "content/data/levels/Intro.level",
               "engine/factory/Factory(51) : Invalid level: content/data/levels/Intro.level\n"},
    AssertCase{"NullFormat", nullptr, nullptr, "engine/factory/Factory(51) : No Error Message\n"}),
  [](const testing::TestParamInfo<AssertCase> &info) { return std::string(info.param.name); });

TEST(AssertPrint, CutsAMessageLongerThanItsBuffer)
{
  std::string huge(10000, 'x');
  testing::internal::CaptureStderr();
  AssertPrint("expr", "modules/functionbinding/Function", 7, "%s", huge.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  std::string prefix = "modules/functionbinding/Function(7) : ";
  ASSERT_EQ(err.compare(0, prefix.size(), prefix), 0);
  // 2047 characters fit the buffer, then the newline.
  EXPECT_EQ(err.size(), 2048u);
  EXPECT_EQ(err.back(), '\n');
}

TEST(AssertPrint, MacroReportsOnlyFailedChecks)
{
  testing::internal::CaptureStderr();
  int calls = 0;
  QUORVIK_ASSERT(++calls == 1, "engine/core/Engine", "never printed");
  QUORVIK_ASSERT(calls == 2, "engine/core/Engine", "calls = %d", calls);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls, 1);
  EXPECT_NE(err.find("engine/core/Engine("), std::string::npos);
  EXPECT_NE(err.find(") : calls = 1\n"), std::string::npos);
  EXPECT_EQ(err.find("never printed"), std::string::npos);
}

TEST(Console, OpeningTwiceKeepsBothStreamsWorking)
{
  OpenConsole();
  OpenConsole();
  testing::internal::CaptureStdout();
  std::printf("after console\n");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "after console\n");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

// Every line the log writes is one line of printable ASCII, whatever the
// message held: control bytes, line breaks and bytes outside ASCII are
// written out, a backslash stays as it is, so a path keeps its look.
namespace
{
  struct EscapeCase
  {
    const char *name;
    std::string message;
    std::string written;
  };

  void PrintTo(const EscapeCase &c, std::ostream *out) { *out << c.name; }

  class TraceLogEscapes : public testing::TestWithParam<EscapeCase>
  {
  };
}

TEST_P(TraceLogEscapes, WritesTheMessageOnOneLineOfPlainText)
{
  const EscapeCase &c = GetParam();
  TraceLog log;
  std::string text = Capture(log, [&] { log.Log(TRACE_ERROR, "[%s]", c.message.c_str()); });
  ASSERT_GE(text.size(), 9u);
  EXPECT_EQ(text.substr(9), "[ERROR]    [" + c.written + "]\n");
  // Through the global as through the instance.
  std::string global = Capture(log, [&] { Trace(TRACE_ERROR, "[%s]", c.message.c_str()); });
  EXPECT_EQ(global.substr(9), text.substr(9));
}

INSTANTIATE_TEST_SUITE_P(
  Bytes, TraceLogEscapes,
  testing::Values(EscapeCase{"Plain", "content/data/levels/Intro.level", "content/data/levels/Intro.level"},
                  EscapeCase{"Escape", "\x1b[2J\x1b[31mRED", "\\x1b[2J\\x1b[31mRED"},
                  EscapeCase{"LineBreaks", "a\nb\rc\td", "a\\nb\\rc\\td"},
                  EscapeCase{"ForgedLine", "x\n00:00:00 [INFO]     FORGED", "x\\n00:00:00 [INFO]     FORGED"},
                  EscapeCase{"DeleteAndHigh", "\x7f\xc3\xa9\xff", "\\x7f\\xc3\\xa9\\xff"},
                  EscapeCase{"LowControls", "\x01\x08\x0b\x0c\x1f", "\\x01\\x08\\x0b\\x0c\\x1f"},
                  EscapeCase{"BackslashesAndQuotes", "content\\data \"a\" \\x1b", "content\\data \"a\" \\x1b"}),
  [](const testing::TestParamInfo<EscapeCase> &info) { return std::string(info.param.name); });

TEST(TraceLog, EscapesABytePrintfWritesRaw)
{
  TraceLog log;
  std::string text = Capture(log, [&] { log.Log(TRACE_ERROR, "a%cb%cc", 0, 27); });
  EXPECT_EQ(text.substr(9), "[ERROR]    a\\x00b\\x1bc\n");
}

// A message is written whole at any length, so no escape is cut in two.
TEST(TraceLog, WritesALongMessageWholeAndEscaped)
{
  TraceLog log;
  const std::string message = std::string(100000, 'x') + "\x1b[2J";
  std::string text = Capture(log, [&] { log.Log(TRACE_WARNING, "%s|%s", message.c_str(), message.c_str()); });
  const std::string escaped = std::string(100000, 'x') + "\\x1b[2J";
  EXPECT_EQ(text.substr(9), "[WARNING]  " + escaped + "|" + escaped + "\n");
}

// The line end is the log's own. A format that itself ends in line feeds
// ("TraceLog Started\n") keeps them raw after the message, as many as the
// format has; a line feed anywhere else, the format's or an argument's, is
// written out.
TEST(TraceLog, KeepsOnlyTheFormatsOwnTrailingLineFeeds)
{
  struct Case
  {
    const char *format;
    const char *argument;
    const char *written;
  };
  const Case cases[] = {
    {"TraceLog Started\n", "", "TraceLog Started\n\n"},
    {"%s", "ends\n", "ends\\n\n"},
    {"%s\n", "ends\n", "ends\\n\n\n"},
    {"two\n\n", "", "two\n\n\n"},
    {"a\nb %s", "c", "a\\nb c\n"},
    {"%s\n\n", "\n\n\n", "\\n\\n\\n\n\n\n"},
  };
  TraceLog log;
  log.m_verbosity = TRACE_INFO;
  for (const Case &c : cases)
  {
    std::string text = Capture(log, [&] { log.Log(TRACE_INFO, c.format, c.argument); });
    ASSERT_GE(text.size(), 9u);
    EXPECT_EQ(text.substr(9), std::string("[INFO]     ") + c.written) << c.format;
  }
  log.m_verbosity = 2;
}

// The assert printer writes its report through the same escaping: a file
// name in the message is shown, its control bytes written out.
TEST(AssertPrint, EscapesTheReport)
{
  testing::internal::CaptureStderr();
  AssertPrint("expr", "engine/factory/Factory", 51, "Invalid file! %s",
              "\x1b[2J\x1b[31mRED\n00:00:00 [INFO]     FORGED\r\\x.space");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "engine/factory/Factory(51) : Invalid file! \\x1b[2J\\x1b[31mRED\\n00:00:00 [INFO]     "
                 "FORGED\\r\\x.space\n");
}

// The report is cut to the printer's buffer before it is escaped: an escape
// at the cut is written whole.
TEST(AssertPrint, CutsBeforeEscaping)
{
  const std::string prefix = "engine/core/Engine(3) : ";
  const std::string message = std::string(2047 - prefix.size() - 1, 'x') + "\x1b" + "tail";
  testing::internal::CaptureStderr();
  AssertPrint("expr", "engine/core/Engine", 3, "%s", message.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, prefix + std::string(2047 - prefix.size() - 1, 'x') + "\\x1b\n");
}
