#pragma once

#include <cstdio>
#include <string>

namespace Platform
{
  // Every file the program saves over is written to a temporary beside it
  // first and renamed into place; the temporary is made here, and only here.
  //
  // It is always a new file: whatever stands under its name (a temporary left
  // by a save that died, or a link planted by a level pack to a file outside
  // the game's folders) is removed first, the name itself and never what a
  // link names, and the file is then made exclusively without following a
  // link. A name that a link takes again in between makes the call fail
  // rather than write through it.
  //
  // Null when the file cannot be made so; `why` then says why, for the
  // caller's log line. The caller writes, closes, and renames or removes it.
  std::FILE *CreateTemporaryFile(const std::string &path, std::string &why);
}
