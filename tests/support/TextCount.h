// How many times a log line or a part of one shows in a log's text: the
// measure of every test that bounds what a flood writes.
#pragma once

#include <string>

namespace TestSupport
{
  inline std::size_t CountOf(const std::string &text, const std::string &what)
  {
    if (what.empty())
      return 0;
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
      ++count;
    return count;
  }
}
