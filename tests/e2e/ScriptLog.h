#pragma once

#include <map>
#include <string>
#include <vector>

namespace Framework::EndToEnd
{
  // What the input script logged ("Script: step N: ..."), in order.
  struct ScriptEvent
  {
    int step = 0;
    std::string text;
  };
  std::vector<ScriptEvent> ScriptEvents(const std::string &log);

  // One stay of a watched archetype: the step it appeared and the step it was
  // gone (-1 while it was still there when the log ends).
  struct Stay
  {
    int appeared = 0;
    int gone = -1;
  };
  std::vector<Stay> Stays(const std::vector<ScriptEvent> &events, const std::string &archetype);

  // What is wrong with the flying texts: each archetype named must have
  // appeared, and each of its stays that ended must have lasted more than
  // the steps given. Empty when all is well.
  std::vector<std::string> ShortStays(const std::vector<ScriptEvent> &events,
                                      const std::vector<std::string> &archetypes, int steps);

  // A "report" line's figures: "round", "state", "mode", "sdwinner" hold one
  // number, the per-player names ("chips", "kills", "coins", ...) four.
  struct MatchFigures
  {
    int step = 0;
    std::map<std::string, std::vector<double>> values;
    double One(const std::string &name) const;
    std::vector<double> Four(const std::string &name) const;
  };
  std::vector<MatchFigures> Reports(const std::vector<ScriptEvent> &events);

  // The statistics file: "Total Round Time" and per player the kills, deaths
  // and pickups, by the file's own labels ("Kills", "Deaths", ...).
  struct Statistics
  {
    bool read = false;
    double totalTime = -1.0;
    std::map<std::string, std::vector<long>> perPlayer;
  };
  Statistics ReadStatistics(const std::string &text);
}
