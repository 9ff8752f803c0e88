#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "engine/debug/Assert.h"
#include "engine/debug/LogEscape.h"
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

// A message of any length makes a line of bounded length, through the trace
// log and the assert printer alike: of a message longer than LOG_TEXT_LIMIT
// once escaped, its start and its last LOG_TEXT_TAIL bytes are written, never
// part of an escape, and between them how many bytes of the message were left
// out. The assert printer's position counts in the start.
namespace
{
  struct CutCase
  {
    const char *name;
    std::string message;
    // What is written of the message: its start and, after a cut, its end.
    std::string start;
    std::size_t leftOut;
    std::string end;
  };

  // The cases for a sink whose text starts with `prefix` bytes before the message.
  std::vector<CutCase> CutCases(std::size_t prefix)
  {
    const std::size_t head = LOG_TEXT_LIMIT - LOG_TEXT_TAIL - prefix;
    const std::size_t tail = LOG_TEXT_TAIL;
    const std::size_t line = LOG_TEXT_LIMIT - prefix;
    const std::string x(head, 'x');
    const std::string y(tail, 'y');
    const std::string forged = "\n00:00:00 [INFO]     FORGED";
    const std::string reason = "' is not loaded: no such level";
    const std::string huge(4 * 1024 * 1024, '\xff');
    std::string escapes;
    for (std::size_t i = 0; i < (head + tail) / 4; ++i)
      escapes += "\\xff";
    return {
      {"Short", "a short one", "a short one", 0, ""},
      {"FillsTheLine", std::string(line, 'x'), std::string(line, 'x'), 0, ""},
      {"OneByteOver", x + "x" + y, x, 1, y},
      // The room the start leaves goes to the end.
      {"EscapeAcrossTheStartsCut", x.substr(2) + "\x1b" + std::string(5000, 'm') + y, x.substr(2), 4999, "mm" + y},
      {"EscapeAcrossTheEndsCut", x + std::string(5000, 'm') + "\x1b" + y.substr(2), x, 5001, y.substr(2)},
      {"EscapesEndingAtTheCuts", x.substr(4) + "\x1b" + std::string(5000, 'm') + "\x1b" + y.substr(4),
       x.substr(4) + "\\x1b", 5000, "\\x1b" + y.substr(4)},
      {"LineBreakAcrossTheCut", x.substr(1) + forged + y, x.substr(1), forged.size() - 1, "D" + y},
      {"TheReasonAfterAHugeName", "Level '" + std::string(100000, 'a') + reason, "Level '" + std::string(head - 7, 'a'),
       100000 - (head - 7) - (tail - reason.size()), std::string(tail - reason.size(), 'a') + reason},
      {"MegabytesOfEscapes", huge, escapes.substr(0, head / 4 * 4), huge.size() - head / 4 - tail / 4,
       escapes.substr(0, tail)},
    };
  }

  std::string Cut(const CutCase &c)
  {
    if (c.leftOut == 0)
      return c.start + c.end + "\n";
    return c.start + " ... (" + std::to_string(c.leftOut) + " bytes left out) ... " + c.end + "\n";
  }
}

TEST(TraceLog, CutsALongLineAndSaysHowMuchItLeftOut)
{
  TraceLog log;
  for (const CutCase &c : CutCases(0))
  {
    SCOPED_TRACE(c.name);
    std::string text = Capture(log, [&] { log.Log(TRACE_WARNING, "%s", c.message.c_str()); });
    ASSERT_GE(text.size(), 9u);
    EXPECT_EQ(text.substr(9), "[WARNING]  " + Cut(c));
    EXPECT_LE(text.size(), 9 + std::string("[WARNING]  ").size() + LOG_TEXT_LIMIT + 50);
    // The format's own line end stays raw after the note.
    std::string ended = Capture(log, [&] { Trace(TRACE_WARNING, "%s\n", c.message.c_str()); });
    ASSERT_GE(ended.size(), 9u);
    EXPECT_EQ(ended.substr(9), "[WARNING]  " + Cut(c) + "\n");
  }
}

TEST(AssertPrint, CutsALongReportAndSaysHowMuchItLeftOut)
{
  const std::string prefix = "engine/core/Engine(3) : ";
  for (const CutCase &c : CutCases(prefix.size()))
  {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    AssertPrint("expr", "engine/core/Engine", 3, "%s", c.message.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, prefix + Cut(c));
  }
}
