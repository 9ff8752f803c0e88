/*
 * Holds the one MatchSeams table, built empty on first call.
 */
#include "components/match/MatchSeams.h"

namespace Framework
{
  MatchSeams &GetMatchSeams()
  {
    static MatchSeams s_seams;
    return s_seams;
  }
}
