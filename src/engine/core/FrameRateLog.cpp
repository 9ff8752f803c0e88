/*
 * Adds up system times and picture gaps until a stretch has lasted INTERVAL seconds, then turns
 * the sums into averages per picture. AddSystem feeds the sums; EndPicture passes a clock reading
 * to EndPictureAt, which builds the report and starts the sums again, and only then logs its two
 * lines. While m_enabled is false nothing is collected.
 */
#include "engine/core/FrameRateLog.h"

#include <cstdio>

#include "engine/core/FramerateController.h"
#include "engine/debug/TraceLog.h"
#include "platform/clock/Clock.h"

namespace Framework
{
  void FrameRateLog::AddSystem(size_t index, const std::string &name, double seconds, bool draws)
  {
    if (!m_enabled)
      return;
    // Slots skipped by a jump in the index keep an empty name, which leaves them out of the
    // report's list of systems.
    if (index >= m_systems.size())
      m_systems.resize(index + 1);
    SystemTime &entry = m_systems[index];
    // Systems keep their places; a name changes only if the list does.
    if (entry.name != name)
      entry.name = name;
    entry.seconds += seconds;
    entry.draws = draws;
  }

  void FrameRateLog::EndPicture()
  {
    if (!m_enabled)
      return;
    if (!EndPictureAt(Platform::QueryCounter(), Platform::QueryFrequency()))
      return;
    Trace(TRACE_DEBUG, "%s", m_report.RateLine().c_str());
    Trace(TRACE_DEBUG, "%s", m_report.SystemsLine().c_str());
  }

  bool FrameRateLog::EndPictureAt(uint64_t now, uint64_t frequency)
  {
    if (!m_enabled || frequency == 0)
      return false;
    if (!m_started)
    {
      // The first picture only starts the stretch: what came before it was
      // start-up, not a frame the player sees.
      m_started = true;
      m_stretchStart = m_lastPicture = now;
      for (SystemTime &entry : m_systems)
        entry.seconds = 0.0;
      return false;
    }
    double picture = FramerateController::ElapsedSeconds(m_lastPicture, now, frequency);
    m_lastPicture = now;
    ++m_pictures;
    if (picture > m_slowest)
      m_slowest = picture;
    double stretch = FramerateController::ElapsedSeconds(m_stretchStart, now, frequency);
    if (stretch < INTERVAL)
      return false;

    Report report;
    report.pictures = m_pictures;
    report.seconds = stretch;
    // m_pictures was raised above, so it is at least 1 here: 300 pictures in 5.0 s give 16.67 ms
    // each.
    report.msPerPicture = stretch * 1000.0 / m_pictures;
    report.slowestMs = m_slowest * 1000.0;
    report.systems.reserve(m_systems.size());
    for (SystemTime &entry : m_systems)
    {
      double ms = entry.seconds * 1000.0 / m_pictures;
      (entry.draws ? report.drawMs : report.updateMs) += ms;
      if (!entry.name.empty())
        report.systems.emplace_back(entry.name, ms);
      entry.seconds = 0.0;
    }
    // The time no system accounts for: 16.67 ms a picture with 3 ms of update and 5 ms of drawing
    // leaves 8.67 ms.
    report.betweenMs = report.msPerPicture - report.updateMs - report.drawMs;
    m_report = std::move(report);
    // The next stretch begins at this same reading, so no time falls between two reports.
    m_stretchStart = now;
    m_pictures = 0;
    m_slowest = 0.0;
    return true;
  }

  std::string FrameRateLog::Report::RateLine() const
  {
    char line[256];
    std::snprintf(line, sizeof line,
                  "Frame rate: %.1f fps, %.2f ms a frame (update %.2f ms, draw %.2f ms, between %.2f ms; "
                  "slowest %.1f ms) over %d frames in %.1f s",
                  FramesPerSecond(), msPerPicture, updateMs, drawMs, betweenMs, slowestMs, pictures, seconds);
    return line;
  }

  std::string FrameRateLog::Report::SystemsLine() const
  {
    std::string line = "Frame time by system:";
    char part[96];
    for (size_t i = 0; i < systems.size(); ++i)
    {
      // Formatted one system at a time, so the line can grow with the list; snprintf cuts an entry
      // at 95 characters.
      std::snprintf(part, sizeof part, "%s %s %.2f ms", i ? "," : "", systems[i].first.c_str(), systems[i].second);
      line += part;
    }
    return line;
  }
}
