/*
 * Turns the text a program run leaves behind into values that tests can check. ScriptEvents picks
 * the script's lines out of a log; Stays, ShortStays and Reports then work on that list and depend
 * on its log order. ReadStatistics is separate and parses the statistics file's text. Lines that
 * do not fit the expected form are skipped without an error.
 */
#include "e2e/ScriptLog.h"

#include <cstdlib>
#include <sstream>

namespace Framework::EndToEnd
{
  std::vector<ScriptEvent> ScriptEvents(const std::string &log)
  {
    std::vector<ScriptEvent> events;
    std::stringstream lines(log);
    std::string line;
    const std::string mark = "Script: step ";
    while (std::getline(lines, line))
    {
      // The mark may stand anywhere in the line, so a prefix before it does no harm. "Script: step
      // 12: Coin gone" gives step 12 and the text "Coin gone".
      size_t at = line.find(mark);
      if (at == std::string::npos)
        continue;
      size_t number = at + mark.size();
      size_t colon = line.find(": ", number);
      if (colon == std::string::npos)
        continue;
      ScriptEvent event;
      event.step = std::atoi(line.substr(number, colon - number).c_str());
      event.text = line.substr(colon + 2);
      // Stays compares the "gone" text exactly, so a trailing carriage return or space would hide
      // the end of a stay.
      while (!event.text.empty() && (event.text.back() == '\r' || event.text.back() == ' '))
        event.text.pop_back();
      events.push_back(event);
    }
    return events;
  }

  std::vector<Stay> Stays(const std::vector<ScriptEvent> &events, const std::string &archetype)
  {
    std::vector<Stay> stays;
    const std::string appeared = archetype + " appeared in ", gone = archetype + " gone";
    for (const ScriptEvent &event : events)
      if (event.text.rfind(appeared, 0) == 0)
        stays.push_back({event.step, -1});
      else if (event.text == gone && !stays.empty() && stays.back().gone < 0)
        stays.back().gone = event.step;
    return stays;
  }

  std::vector<std::string> ShortStays(const std::vector<ScriptEvent> &events,
                                      const std::vector<std::string> &archetypes, int steps)
  {
    std::vector<std::string> faults;
    for (const std::string &archetype : archetypes)
    {
      std::vector<Stay> stays = Stays(events, archetype);
      if (stays.empty())
        faults.push_back(archetype + " never appeared");
      for (const Stay &stay : stays)
        if (stay.gone >= 0 && stay.gone - stay.appeared <= steps)
          faults.push_back(archetype + " appeared at step " + std::to_string(stay.appeared) + " and was gone " +
                           std::to_string(stay.gone - stay.appeared) + " steps later");
    }
    return faults;
  }

  double MatchFigures::One(const std::string &name) const
  {
    auto found = values.find(name);
    // -1000 stands for a name that is absent or has no numbers.
    return found == values.end() || found->second.empty() ? -1000.0 : found->second[0];
  }

  std::vector<double> MatchFigures::Four(const std::string &name) const
  {
    auto found = values.find(name);
    if (found == values.end() || found->second.size() != 4)
      return {};
    return found->second;
  }

  std::vector<MatchFigures> Reports(const std::vector<ScriptEvent> &events)
  {
    std::vector<MatchFigures> reports;
    for (const ScriptEvent &event : events)
    {
      if (event.text.rfind("report round ", 0) != 0)
        continue;
      MatchFigures figures;
      figures.step = event.step;
      // Skipping the 7 characters of "report " makes "round" the first name. Numbers go to the
      // last name read: "round 2 chips 1 2 3 4" gives round {2} and chips {1, 2, 3, 4}.
      std::stringstream words(event.text.substr(7));
      std::string word, name;
      while (words >> word)
      {
        char *end = nullptr;
        double value = std::strtod(word.c_str(), &end);
        // A word counts as a number only if strtod consumes all of it, so "3rd" becomes a name.
        if (end && *end == '\0')
          figures.values[name].push_back(value);
        else
          name = word;
      }
      reports.push_back(figures);
    }
    return reports;
  }

  Statistics ReadStatistics(const std::string &text)
  {
    Statistics statistics;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
      size_t colon = line.find(": ");
      if (colon == std::string::npos)
        continue;
      std::string label = line.substr(0, colon);
      std::string value = line.substr(colon + 2);
      if (label == "Total Round Time")
      {
        statistics.totalTime = std::strtod(value.c_str(), nullptr);
        // Only the total time line sets this, so a text without it stays unread even when it has
        // player figures.
        statistics.read = true;
      }
      else
        statistics.perPlayer[label].push_back(std::strtol(value.c_str(), nullptr, 10));
    }
    return statistics;
  }
}
