/*
 * Measures time as differences between platform counter readings. ShouldUpdateAt opens a frame
 * once enough time has passed and clears the system total; StartTiming and EndTiming bracket a
 * system's work and add to that total; FrameLimit sleeps through most of what is left. The timings
 * share one start reading, so they cannot be nested.
 */
#include "engine/core/FramerateController.h"

#include "engine/core/ISystem.h"
#include "platform/clock/Clock.h"

namespace Framework
{
  FramerateController::FramerateController()
    : m_lastFrameStart(new uint64_t(Platform::QueryCounter())),
      m_timingStart(new uint64_t(0)),
      m_frequency(new uint64_t(Platform::QueryFrequency()))
  {
  }

  FramerateController::~FramerateController()
  {
    // The map owns its floats, so pointers obtained through GetTimings are valid only as long as
    // the controller.
    for (auto &entry : m_timings)
      delete entry.second;
    m_timings.clear();
    delete m_lastFrameStart;
    delete m_timingStart;
    delete m_frequency;
  }

  double FramerateController::ElapsedSeconds(uint64_t from, uint64_t to, uint64_t frequency)
  {
    // Whole seconds and the remainder separately: no product of a counter
    // value and the frequency can overflow, however long the program runs.
    uint64_t ticks = to - from;
    // The frequency must not be 0. At 10 ticks a second, 25 ticks give 2 whole seconds and 5 ticks
    // over, so 2.5 s.
    uint64_t whole = ticks / frequency;
    uint64_t rest = ticks % frequency;
    return static_cast<double>(whole) + static_cast<double>(rest) / static_cast<double>(frequency);
  }

  bool FramerateController::ShouldUpdate() { return ShouldUpdateAt(Platform::QueryCounter()); }

  bool FramerateController::ShouldUpdateAt(uint64_t now)
  {
    double elapsed = ElapsedSeconds(*m_lastFrameStart, now, *m_frequency);
    // A refused call changes nothing, so the elapsed time keeps growing until a later call passes.
    if (!(elapsed > m_targetFrameTime))
      return false;
    *m_lastFrameStart = now;
    m_systemTotal = 0.0f;
    m_frameTime = elapsed;
    m_fps = 1.0 / elapsed;
    return true;
  }

  void FramerateController::StartTiming() { *m_timingStart = Platform::QueryCounter(); }

  double FramerateController::EndTiming(const char *systemName)
  {
    double seconds = ElapsedSeconds(*m_timingStart, Platform::QueryCounter(), *m_frequency);
    float stored = static_cast<float>(seconds);
    // A null name is filed under the empty string. Known names have their float overwritten in
    // place, so its address stays the same.
    auto found = m_timings.find(systemName ? systemName : "");
    if (found == m_timings.end())
      found = m_timings.emplace(systemName ? systemName : "", new float(0.0f)).first;
    *found->second = stored;
    m_systemTotal += stored;
    return seconds;
  }

  void FramerateController::InitTiming(const std::vector<ISystem *> &systems)
  {
    for (ISystem *system : systems)
    {
      std::string name = system->GetName();
      if (m_timings.find(name) == m_timings.end())
        m_timings.emplace(name, new float(0.0f));
    }
  }

  uint32_t FramerateController::SleepFor(double remainingSeconds)
  {
    double remainingMs = remainingSeconds * 1000.0;
    // One millisecond is held back to wake before the frame is due: 10.5 ms left gives 9, and an
    // overdue frame gives 0.
    if (remainingMs > 1.0)
      return static_cast<uint32_t>(remainingMs - 1.0);
    return 0;
  }

  void FramerateController::FrameLimit()
  {
    double elapsed = ElapsedSeconds(*m_lastFrameStart, Platform::QueryCounter(), *m_frequency);
    uint32_t sleep = SleepFor(m_targetFrameTime - elapsed);
    if (sleep > 0)
      Platform::SleepMilliseconds(sleep);
  }

  float *FramerateController::GetFPS()
  {
    m_fpsCopy = static_cast<float>(m_fps);
    return &m_fpsCopy;
  }
}
