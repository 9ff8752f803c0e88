/*
 * Turns backslashes into forward slashes on a copy of the path.
 */
#include "renderer/Path.h"

namespace DirectVantor
{
  std::string NormalizePath(const std::string &path)
  {
    std::string out = path;
    for (char &c : out)
      if (c == '\\')
        c = '/';
    return out;
  }
}
