#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/GameRun.h"
#include "e2e/Pictures.h"
#include "e2e/ScriptLog.h"

using namespace Framework::EndToEnd;

namespace
{
  // Fixed steps per drawn picture: a 93-second round takes seconds, and the
  // bots still play every step.
  const char *const FAST_FORWARD = "30";
  constexpr int ROUNDS = 2;
  constexpr float STEP = 0.0167f;
  constexpr int MATCH_STEPS_PER_SECOND = 60;

  const char *ModeText(int mode)
  {
    switch (mode)
    {
    case 2:
      return "FFA_text";
    case 3:
      return "DeathTag_text";
    case 4:
      return "SuddenDeath_text";
    default:
      return "";
    }
  }

  int Count(const std::string &text, const std::string &part)
  {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++count;
    return count;
  }

  // Done once the last round wanted has its results and the first round's
  // results are on their picture.
  bool MatchDone(const std::string &log)
  {
    return Count(log, "report round ") >= ROUNDS && log.find("screenshot results saved") != std::string::npos;
  }

  // Two rounds take some 16000 steps; far beyond that the match is stuck.
  bool MatchStalled(const std::string &log)
  {
    std::vector<ScriptEvent> events = ScriptEvents(log);
    return !events.empty() && events.back().step > 40000;
  }

  std::string Tail(const std::string &log, size_t lines)
  {
    std::vector<std::string> all;
    std::stringstream in(log);
    for (std::string line; std::getline(in, line);)
      all.push_back(line);
    std::string out;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
      out += all[i] + "\n";
    return out;
  }

  std::string ReadFile(const std::filesystem::path &path)
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
}

// The whole game from outside: the real program under the virtual display,
// the title left with Start, four players joined in the lobby (the pad bot on pads 2 to 4, a virtual pad
// on pad 1), the match started with Enter and played through two rounds
// chosen by the level's slot machine to their results; then SIGTERM.
TEST(EndToEnd, ABotMatchRunsFromTheTitleThroughTheLobbyAndTwoRoundsToTheirResults)
{
  GameFolder folder("match");
  std::vector<std::string> options = {"-console", "-novsync", "-fastforward", FAST_FORWARD, "-inputscript",
                                      SourcePath("tests/e2e/match.script").string(), "-screenshots",
                                      "screenshots"};
  GameRun run = RunGame(
    folder, options, [](const std::string &log) { return MatchDone(log) || MatchStalled(log); },
    std::chrono::seconds(1500));
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(MatchDone(run.log)) << "the match did not reach the results of round " << ROUNDS << " in "
                                  << run.seconds << " s; the log ends:\n"
                                  << Tail(run.log, 60);
  std::printf("The match ran %.0f s\n", run.seconds);

  // A clean exit on SIGTERM, and nothing wrong on the way.
  ASSERT_TRUE(run.exited) << Tail(run.log, 40);
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << Tail(run.log, 40);
  std::vector<std::string> faults = FaultLines(run.log);
  EXPECT_TRUE(faults.empty()) << faults.size() << " fault lines, the first: " << faults.front();

  std::vector<ScriptEvent> events = ScriptEvents(run.log);
  ASSERT_FALSE(events.empty());

  // Every announcement that flies across the screen stays on it for more
  // than a second: the intro's lines, the rounds' titles, the modes.
  std::vector<std::string> brief =
    ShortStays(events,
               {"welcome_text", "ToThe_text", "games_text", "mostChips_text", "round_text", "roundUp_text",
                "coinBonus_text"},
               MATCH_STEPS_PER_SECOND);
  EXPECT_TRUE(brief.empty()) << brief.size() << " announcements too short, the first: " << brief.front();
  std::vector<std::string> modes;
  for (const char *mode : {"FFA_text", "DeathTag_text", "SuddenDeath_text"})
    for (const Stay &stay : Stays(events, mode))
    {
      modes.push_back(mode);
      if (stay.gone >= 0)
      {
        EXPECT_GT(stay.gone - stay.appeared, MATCH_STEPS_PER_SECOND) << mode << " at step " << stay.appeared;
      }
    }
  EXPECT_GE(modes.size(), static_cast<size_t>(ROUNDS)) << "each round announces its mode";

  // The levels, in order.
  std::vector<std::string> levels;
  int arenaStep = -1;
  for (const ScriptEvent &event : events)
    if (event.text.rfind("level ", 0) == 0)
    {
      std::string name = event.text.substr(6, event.text.find(' ', 6) - 6);
      levels.push_back(name);
      if (name == "Asteroid" && arenaStep < 0)
        arenaStep = event.step;
    }
  EXPECT_EQ(levels, (std::vector<std::string>{"Intro", "Lobby", "Asteroid"}));
  ASSERT_GE(arenaStep, 0);

  // Four players joined in the lobby before the start.
  std::set<std::string> joined;
  for (const ScriptEvent &event : events)
    if (event.step < arenaStep && event.text.find(" appeared in ") != std::string::npos &&
        event.text.rfind("Player", 0) == 0)
      joined.insert(event.text.substr(0, 7));
  EXPECT_EQ(joined, (std::set<std::string>{"Player1", "Player2", "Player3", "Player4"}));

  // Each round: a slot machine, a mode announced, results; the mode shown is
  // the one the round controller plays.
  std::vector<MatchFigures> reports = Reports(events);
  ASSERT_GE(reports.size(), static_cast<size_t>(ROUNDS));
  int from = arenaStep;
  std::vector<int> previousChips(4, 0);
  for (size_t r = 0; r < reports.size(); ++r)
  {
    const MatchFigures &report = reports[r];
    SCOPED_TRACE("round report " + std::to_string(r + 1));
    EXPECT_EQ(report.One("round"), static_cast<double>(r + 1));
    EXPECT_EQ(report.One("state"), 3.0) << "the results come in the round-over state";
    int mode = static_cast<int>(report.One("mode"));
    ASSERT_TRUE(mode >= 2 && mode <= 4) << "mode " << mode;
    std::vector<std::string> announced, machines;
    for (const ScriptEvent &event : events)
      if (event.step > from && event.step <= report.step)
      {
        for (const char *text : {"FFA_text", "DeathTag_text", "SuddenDeath_text"})
          if (event.text == std::string(text) + " appeared in Asteroid")
            announced.push_back(text);
        if (event.text == "LevelSlotMachine appeared in Asteroid")
          machines.push_back(event.text);
      }
    EXPECT_EQ(machines.size(), 1u) << "one slot machine chooses the round";
    EXPECT_EQ(announced, std::vector<std::string>{ModeText(mode)});

    // Chips and coins: whole, not negative, never taken away; the round's
    // award (two chips) went to its best players.
    std::vector<double> chips = report.Four("chips"), coins = report.Four("coins");
    std::vector<double> kills = report.Four("roundkills"), itTime = report.Four("rounditime");
    ASSERT_EQ(chips.size(), 4u);
    ASSERT_EQ(coins.size(), 4u);
    ASSERT_EQ(kills.size(), 4u);
    ASSERT_EQ(itTime.size(), 4u);
    std::vector<double> figures = mode == 2 ? kills : itTime;
    double best = *std::max_element(figures.begin(), figures.end());
    for (int i = 0; i < 4; ++i)
    {
      EXPECT_GE(coins[i], 0.0) << "player " << i + 1;
      EXPECT_GE(chips[i], previousChips[i]) << "player " << i + 1;
      if (mode != 4 && best > 0.0 && figures[i] == best)
      {
        EXPECT_GE(chips[i], previousChips[i] + 2) << "player " << i + 1 << " won the round";
      }
      previousChips[i] = static_cast<int>(chips[i]);
    }
    from = report.step;
  }

  // The statistics file written at exit agrees with the match: its clock ran
  // every step, and it counted every kill the match counted (and those out of
  // the rounds, which the match leaves out).
  std::vector<std::filesystem::path> files = folder.StatisticsFiles();
  ASSERT_EQ(files.size(), 1u);
  Statistics statistics = ReadStatistics(ReadFile(files[0]));
  ASSERT_TRUE(statistics.read);
  int steps = -1;
  for (const ScriptEvent &event : events)
    if (event.text == "the program ends")
      steps = event.step;
  ASSERT_GT(steps, 0);
  EXPECT_NEAR(statistics.totalTime, steps * STEP, steps * STEP * 0.005 + 0.5);
  ASSERT_EQ(statistics.perPlayer["Kills"].size(), 4u);
  ASSERT_EQ(statistics.perPlayer["Deaths"].size(), 4u);
  std::vector<double> matchKills = reports.back().Four("kills");
  ASSERT_EQ(matchKills.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_GE(static_cast<double>(statistics.perPlayer["Kills"][i]), matchKills[i]) << "player " << i + 1;

  // The pictures of the lobby, the slot machine, a round and the results.
  for (const char *name : {"lobby", "slots", "arena", "results"})
  {
    EXPECT_EQ(Count(run.log, std::string("screenshot ") + name + " saved"), 1) << name;
    std::string verdict = CheckAgainstReference(folder.Path(std::string("screenshots/") + name + ".png"), name);
    EXPECT_TRUE(verdict.empty()) << verdict;
  }
}
