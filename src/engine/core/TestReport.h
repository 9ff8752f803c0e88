#pragma once

#include <string>

namespace Framework
{
  // One line of the running match's figures for test logs: round, state and
  // mode of the round controller, then per player (1 to 4) chips, coins,
  // coins collected, kills and deaths of the match and of the round, the
  // round's tagged time and the sudden-death winner. "no match" when no
  // space holds a round controller.
  std::string MatchReport();
}
