#pragma once

#include <string>

namespace Framework
{
  // A failure that a file, a script or a full table can repeat without end is
  // reported in full the first few times only; the rest are counted, and the
  // count goes out in one line when its owner says the run of them is over
  // (a file read, a script's run, a table's life). One log line per repeat
  // would bury everything else, and a test's log with it.
  class RepeatReport
  {
  public:
    static constexpr int s_defaultShown = 5;

    explicit RepeatReport(int shown = s_defaultShown) : m_shown(shown) {}

    // Counts one; true while it is among the first few, for the caller to
    // write its line in full.
    bool Take();
    // Writes "<what>: N more of these were not logged" when any were held
    // back since the last summary, with `tail` after it. The first few are
    // not shown again: what comes later is only counted.
    void Summarize(int level, const std::string &what, const char *tail = "");

    int Seen() const { return m_seen; }
    int HeldBack() const { return m_heldBack; }

  private:
    int m_shown;
    int m_seen = 0;
    int m_heldBack = 0;
  };
}
