#include "engine/debug/RepeatReport.h"

#include "engine/debug/TraceLog.h"

namespace Framework
{
  bool RepeatReport::Take()
  {
    // Counted as seen only up to the limit: a count that wraps would show
    // lines in full again.
    if (m_seen < m_shown)
    {
      ++m_seen;
      return true;
    }
    if (m_heldBack < 0x7fffffff)
      ++m_heldBack;
    return false;
  }

  void RepeatReport::Summarize(int level, const std::string &what, const char *tail)
  {
    if (m_heldBack == 0)
      return;
    Trace(level, "%s: %d more of these were not logged%s", what.c_str(), m_heldBack, tail ? tail : "");
    m_heldBack = 0;
  }
}
