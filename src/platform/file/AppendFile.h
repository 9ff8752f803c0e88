#pragma once

#include <cstdio>
#include <string>

namespace Platform
{
  // Opens a file to add to its end, made when missing. Only a plain file of
  // that very name is opened: a link planted under it (to a file outside the
  // folders the program writes, or to nothing) is refused and never
  // followed, and so is a pipe or a device, which would hold the writer or
  // take its text elsewhere.
  //
  // Null when it cannot be opened so; `why` then says why, for the caller's
  // log line. The caller writes and closes it.
  std::FILE *OpenFileToAppend(const std::string &path, std::string &why);
}
