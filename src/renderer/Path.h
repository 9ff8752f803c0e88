#pragma once

#include <string>

namespace DirectVantor
{
  // Content names keep the design's backslash folders ("content\"); every file
  // the renderer opens goes through here, so they become '/' paths.
  std::string NormalizePath(const std::string &path);
}
