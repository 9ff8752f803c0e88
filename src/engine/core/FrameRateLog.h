#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Framework
{
  // Sums the frames' times over a stretch of a few seconds and then logs what
  // the player saw: pictures a second, milliseconds a picture, and how that
  // splits into the systems' update, the drawing and the time between (the
  // loop waiting for the next frame to be due). Turned on by "-debug".
  class FrameRateLog
  {
  public:
    // Real seconds a report covers.
    static constexpr double INTERVAL = 5.0;

    bool m_enabled = false;

    // One system's update of the current frame, in the order the frame runs
    // them; the drawing system's time counts as drawing.
    void AddSystem(size_t index, const std::string &name, double seconds, bool draws);
    // A picture was drawn; logs the report when one is due.
    void EndPicture();
    // The same against a given counter reading and frequency; true when the
    // stretch is over and Report() holds the figures (they start again).
    bool EndPictureAt(uint64_t now, uint64_t frequency);

    struct Report
    {
      int pictures = 0;
      double seconds = 0.0;
      double msPerPicture = 0.0;
      double updateMs = 0.0;
      double drawMs = 0.0;
      double betweenMs = 0.0;
      double slowestMs = 0.0;
      // Milliseconds a picture, per system, in frame order.
      std::vector<std::pair<std::string, double>> systems;

      double FramesPerSecond() const { return seconds > 0.0 ? pictures / seconds : 0.0; }
      // The two log lines: the frame rate and its split, then the systems.
      std::string RateLine() const;
      std::string SystemsLine() const;
    };
    const Report &GetReport() const { return m_report; }

  private:
    struct SystemTime
    {
      std::string name;
      double seconds = 0.0;
      bool draws = false;
    };
    std::vector<SystemTime> m_systems;
    uint64_t m_stretchStart = 0;
    uint64_t m_lastPicture = 0;
    bool m_started = false;
    int m_pictures = 0;
    double m_slowest = 0.0;
    Report m_report;
  };
}
