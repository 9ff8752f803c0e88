#pragma once

#include <string>

namespace Platform
{
  // Saves the window's next presented picture as a PNG: read back just before
  // the swap, after everything (the editor's bars too) has been drawn into it.
  // A request made while one waits replaces it.
  void RequestScreenshot(const std::string &path);
  bool ScreenshotPending();

  // What became of the last request: the path written, or empty when the
  // picture could not be read or written.
  const std::string &LastScreenshot();
  int ScreenshotsWritten();
}
