#pragma once

#include <cstdint>

namespace Framework
{
  // A number read from a file, set in the editor or by a script that drives a
  // loop, a division or a size (a rate, a count, a frame count, a burst) is
  // bounded where it is used: a value that is not finite counts as the
  // fallback, one beyond the limit as the limit. Each case is logged once per
  // name and kind, so a bad file read every frame leaves one line. `what`
  // names the member ("AniSprite.m_frames.x").
  float BoundedFloat(float value, float fallback, float low, float high, const char *what);

  // A count taken from a float: truncated toward zero like a plain cast, but
  // a non-finite value gives the fallback, a negative one 0 and a larger one
  // the limit, where a plain cast would be undefined.
  int BoundedCount(float value, int fallback, int limit, const char *what);

  // An integer count: below 0 it is 0, beyond the limit the limit.
  int BoundedCount(std::int64_t value, int limit, const char *what);

  // Forgets what was logged, so each case is said again (tests start afresh).
  void ForgetBoundReports();
}
