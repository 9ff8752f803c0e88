#include <gtest/gtest.h>

#include <string>

#include "engine/core/TestScript.h"

using namespace Framework;

// Every well-formed line is taken; a line without a trigger, with a bad step
// count or an unknown command is left out (and logged), never run.
TEST(TestScript, TakesWellFormedLinesAndLeavesOutTheRest)
{
  struct Case
  {
    const char *line;
    int taken;
  };
  const Case cases[] = {
    {"at 0 pad attach", 1},
    {"at 120 key RETURN tap", 1},
    {"level Lobby 90 key F8 tap", 1},
    {"appear ResultsTV 30 report", 1},
    {"first LevelSlotMachine 300 screenshot slots", 1},
    {"at 5 watch A B C   # a comment", 1},
    {"# only a comment", 0},
    {"", 0},
    {"pad attach", 0},                  // no trigger
    {"at -1 quit", 0},                  // a step before the start
    {"at x quit", 0},                   // not a number
    {"level Lobby quit", 0},            // no step count
    {"at 10 jump", 0},                  // unknown command
    {"appear ResultsTV 30", 0},         // no command
  };
  for (const Case &c : cases)
  {
    TestScript script;
    EXPECT_EQ(script.Parse(c.line, "case"), c.taken) << c.line;
  }
  TestScript all;
  std::string text;
  int expected = 0;
  for (const Case &c : cases)
  {
    text += std::string(c.line) + "\r\n";
    expected += c.taken;
  }
  EXPECT_EQ(all.Parse(text, "all"), expected);
}

// Without an engine nothing is watched or entered, and the steps still count.
TEST(TestScript, CountsItsStepsWithoutAnEngine)
{
  TestScript script;
  script.Parse("at 0 log hello\nat 2 log again\n", "steps");
  for (int i = 0; i < 3; ++i)
  {
    script.BeforeStep();
    script.AfterStep();
  }
  EXPECT_EQ(script.Step(), 3);
  EXPECT_FALSE(script.WantsDraw());
}
