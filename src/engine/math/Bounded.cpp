/*
 * Forces numbers into a range before use and logs a substitution once per name and kind. The float
 * versions test for non-finite values first, because NaN fails both range comparisons and would
 * otherwise come out unchanged. Reports share one set of keys, which ForgetBoundReports empties.
 */
#include "engine/math/Bounded.h"

#include <cmath>
#include <set>
#include <string>

#include "engine/debug/TraceLog.h"

namespace Framework
{
  namespace
  {
    std::set<std::string> s_reported;

    void ReportOnce(const char *what, const char *kind, const char *outcome, double taken)
    {
      // The newline joins name and kind into one key, so a member can be reported once as too
      // large and again as too small. Callers passing null share one key per kind.
      std::string key = std::string(what ? what : "a number") + '\n' + kind;
      if (s_reported.insert(key).second)
        Trace(TRACE_WARNING, "%s is %s; %s %g is used instead", what ? what : "A number", kind, outcome, taken);
    }
  }

  void ForgetBoundReports() { s_reported.clear(); }

  float BoundedFloat(float value, float fallback, float low, float high, const char *what)
  {
    if (!std::isfinite(value))
    {
      ReportOnce(what, "not a finite number", "its default", fallback);
      return fallback;
    }
    if (value > high)
    {
      ReportOnce(what, "too large", "the limit", high);
      return high;
    }
    if (value < low)
    {
      ReportOnce(what, "too small", "the limit", low);
      return low;
    }
    return value;
  }

  int BoundedCount(float value, int fallback, int limit, const char *what)
  {
    if (!std::isfinite(value))
    {
      ReportOnce(what, "not a finite number", "its default", fallback);
      return fallback;
    }
    // Negative counts become 0 without a report.
    if (value < 0.0f)
      return 0;
    // Compared in double: the float nearest a limit like 2^31 - 1 lies above it.
    if (static_cast<double>(value) > static_cast<double>(limit))
    {
      ReportOnce(what, "too large", "the limit", limit);
      return limit;
    }
    // Here value lies between 0 and limit, so the cast is defined; 7.9 gives 7.
    return static_cast<int>(value);
  }

  int BoundedCount(std::int64_t value, int limit, const char *what)
  {
    if (value < 0)
      return 0;
    if (value > limit)
    {
      ReportOnce(what, "too large", "the limit", limit);
      return limit;
    }
    return static_cast<int>(value);
  }
}
