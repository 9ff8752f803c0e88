#pragma once

#include "engine/core/ISystem.h"

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace Framework
{
  struct MetricsData;

  // Gathers gameplay statistics from MetricsMessages and, when destroyed at
  // shutdown, appends them to a file named after the local time in the
  // folder "metrics". No components, hooks or scripts.
  class MetricController : public ISystem
  {
  public:
    struct MetricEvent
    {
      float time;
      int c;
      int d;
    };

    MetricController();
    ~MetricController() override;

    void Initialize() override;
    void Update(float dt) override;
    void ReceiveMessage(Message *message) override;
    std::string GetName() override { return "VantorMetrics"; }

    void Record(const MetricsData &data);
    // The text the file receives.
    std::string Report() const;
    // "metrics/<day>_<month>_<year>_<hour 1-12>_<minutes>_<seconds>.txt".
    std::string FileName() const;
    // Appends the report; false (and logged) when it cannot be written.
    bool WriteFile() const;

    static constexpr int PLAYERS = 4;
    static constexpr int WEAPON_KINDS = 5;
    static constexpr int BUTTONS = 14;

    // Summed in double: a float sum of 1/60 s steps drifts by seconds within an hour.
    double m_totalTime = 0.0;
    int m_tallies[PLAYERS][3] = {};
    int m_pickups[PLAYERS][WEAPON_KINDS] = {};
    int m_buttonPresses[PLAYERS][BUTTONS] = {};
    int m_deaths[PLAYERS] = {};
    int m_kills[PLAYERS] = {};
    std::vector<MetricEvent> m_eventLog[PLAYERS];
    std::vector<MetricEvent> m_deathLog[PLAYERS];
    float m_markTime = 0.0f;
    signed char m_markPlayer = 9;

    // The local time the file is named by; tests replace it.
    std::function<std::tm()> m_clock;
    // Where "metrics" lies; empty for the working directory.
    std::string m_root;
  };
}
