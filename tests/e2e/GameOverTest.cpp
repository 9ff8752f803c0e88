#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/GameRun.h"
#include "e2e/Pictures.h"
#include "e2e/ScriptLog.h"

using namespace Framework::EndToEnd;

namespace
{
  constexpr int STEPS_PER_SECOND = 60;

  // The lobby entered again after the game over.
  bool BackInLobby(const std::string &log)
  {
    for (const ScriptEvent &event : ScriptEvents(log))
      if (event.text.rfind("level Lobby", 0) == 0)
        return true;
    return false;
  }

  // The win cheat ends the match in one round; far beyond that it is stuck.
  bool Stalled(const std::string &log)
  {
    std::vector<ScriptEvent> events = ScriptEvents(log);
    return !events.empty() && events.back().step > 30000;
  }

  // The log line the final results write when they show their verdict.
  std::string Verdict(const std::string &log)
  {
    const std::string mark = "Game over: ";
    size_t at = log.find(mark);
    if (at == std::string::npos)
      return "";
    size_t end = log.find('\n', at);
    return log.substr(at + mark.size(), end == std::string::npos ? std::string::npos : end - at - mark.size());
  }
}

// A match cut short by the win cheat: the game-over screen announces itself,
// names the player with the most chips as the winner and says how to leave,
// and Backspace leaves it for the lobby.
TEST(EndToEnd, GameOverNamesTheWinnerAndTheWayBackToTheLobby)
{
  GameFolder folder("gameover");
  std::vector<std::string> options = {"-console", "-novsync", "-arena", "-fastforward", "30", "-inputscript",
                                      SourcePath("tests/e2e/gameover.script").string(), "-screenshots",
                                      "screenshots"};
  GameRun run = RunGame(
    folder, options, [](const std::string &log) { return BackInLobby(log) || Stalled(log); },
    std::chrono::seconds(1500));
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(BackInLobby(run.log)) << "the game over did not lead back to the lobby; the log ends:\n"
                                    << run.log.substr(run.log.size() > 6000 ? run.log.size() - 6000 : 0);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  std::vector<std::string> faults = FaultLines(run.log);
  EXPECT_TRUE(faults.empty()) << faults.size() << " fault lines, the first: " << faults.front();

  std::vector<ScriptEvent> events = ScriptEvents(run.log);
  std::vector<std::string> brief = ShortStays(events, {"gameOver_text", "chipBonus_text"}, STEPS_PER_SECOND);
  EXPECT_TRUE(brief.empty()) << brief.size() << " announcements too short, the first: " << brief.front();

  // The report taken on the game-over screen: the match is over.
  std::vector<MatchFigures> reports = Reports(events);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].One("state"), 4.0) << "game over";
  std::vector<double> chips = reports[0].Four("chips");
  ASSERT_EQ(chips.size(), 4u);
  double most = *std::max_element(chips.begin(), chips.end());
  ASSERT_GT(most, 0.0);

  // The verdict names exactly the players with the most chips, and the keys.
  std::string verdict = Verdict(run.log);
  ASSERT_FALSE(verdict.empty()) << "no verdict in the log";
  std::vector<int> named;
  for (int i = 0; i < 4; ++i)
    if (verdict.find(std::to_string(i + 1)) != std::string::npos)
      named.push_back(i);
  std::vector<int> best;
  for (int i = 0; i < 4; ++i)
    if (chips[i] == most)
      best.push_back(i);
  EXPECT_EQ(named, best) << verdict;
  EXPECT_NE(verdict.find(best.size() == 1 ? " WINS!" : " WIN!"), std::string::npos) << verdict;
  EXPECT_NE(verdict.find("Back"), std::string::npos) << verdict;
  EXPECT_NE(verdict.find("Backspace"), std::string::npos) << verdict;

  // The final results stand under the game-over title when the picture is taken.
  std::vector<Stay> results = Stays(events, "ResultsTV");
  ASSERT_FALSE(results.empty());
  std::string picture = CheckAgainstReference(folder.Path("screenshots/gameover.png"), "gameover");
  EXPECT_TRUE(picture.empty()) << picture;
}
