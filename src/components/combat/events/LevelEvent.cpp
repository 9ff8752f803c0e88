#include "components/combat/events/LevelEvent.h"

#include "types/object/GameComponent.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  void LevelEvent::Remember(GameComponent *level)
  {
    m_space = level ? level->m_space : nullptr;
    m_level = level ? level->m_self : Handle::null;
  }

  GameSpace *LevelEvent::Space() const
  {
    // The event is owned by the level's component, so the space stands while
    // that component does.
    if (!m_space || !m_space->GetHandles().Get(m_level))
      return nullptr;
    return m_space;
  }
}
