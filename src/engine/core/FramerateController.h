#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Framework
{
  class ISystem;

  // Decides when a frame is due (strictly more than 1/60 s after the last one
  // began), hands out the fixed step, and times every system's update by name.
  class FramerateController
  {
  public:
    FramerateController();
    ~FramerateController();
    FramerateController(const FramerateController &) = delete;
    FramerateController &operator=(const FramerateController &) = delete;

    bool ShouldUpdate();
    // The due test against a given counter reading.
    bool ShouldUpdateAt(uint64_t now);
    float GetDt() const { return 0.0167f; }
    void StartTiming();
    double EndTiming(const char *systemName);
    void InitTiming(const std::vector<ISystem *> &systems);
    void FrameLimit();
    float *GetFPS();

    // How many milliseconds FrameLimit would sleep with the given seconds left.
    static uint32_t SleepFor(double remainingSeconds);

    // Seconds between two counter readings, exact for any span the counter allows.
    static double ElapsedSeconds(uint64_t from, uint64_t to, uint64_t frequency);

    const std::unordered_map<std::string, float *> &GetTimings() const { return m_timings; }
    float GetSystemTotal() const { return m_systemTotal; }
    double GetFrameTime() const { return m_frameTime; }

    uint64_t *m_lastFrameStart;
    uint64_t *m_timingStart;
    uint64_t *m_frequency;
    double m_frameTime = 0.0;
    double m_fps = 0.0;
    double m_targetFrameTime = 1.0 / 60.0;
    float m_fpsCopy = 0.0f;
    std::unordered_map<std::string, float *> m_timings;
    float m_systemTotal = 0.0f;
  };
}
