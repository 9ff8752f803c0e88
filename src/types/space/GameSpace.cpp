#include "types/space/GameSpace.h"

#include "engine/core/Engine.h"

namespace Framework
{
  namespace
  {
    // Counts every space ever constructed; it names the objects' editor bars.
    int s_spaceCount = 0;
  }

  GameSpace::GameSpace() : m_spaceNumber(s_spaceCount++) {}

  GameSpace::~GameSpace() = default;

  void GameSpace::Destroy()
  {
    if (m_valid && g_Engine)
      g_Engine->m_spacesToRemove.push_back(this);
    m_valid = false;
  }

  void GameSpace::Cleanup() {}
}
