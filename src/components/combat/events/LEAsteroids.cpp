/*
 * Spawns asteroids three at a time at random positions, once at the start and then whenever the
 * timer runs out. The pace is quick while m_wavesLeft lasts and slower afterwards, without an end.
 */
#include "components/combat/events/LevelEvent.h"

#include "components/combat/CombatAccess.h"
#include "engine/math/Random.h"

namespace Framework
{
  void LEAsteroids::Start(GameComponent *level)
  {
    Remember(level);
    Wave();
  }

  void LEAsteroids::Wave()
  {
    GameSpace *space = Space();
    if (!space)
      return;
    for (int i = 0; i < 3; ++i)
    {
      float z = static_cast<float>(RandomInt(175, 250));
      float y = static_cast<float>(RandomInt(-300, 300));
      float x = static_cast<float>(RandomInt(-800, 800));
      Combat::Spawn(space, "Asteroid", Vec3(x, y, z));
    }
  }

  void LEAsteroids::Update(float dt)
  {
    m_timer -= dt;
    if (m_timer > 0.0f)
      return;
    // The wave from Start is not counted. With one wave left, this one sets a wait of 2 and the
    // next sets 5.
    if (m_wavesLeft > 0)
    {
      Wave();
      --m_wavesLeft;
      m_timer = 2.0f;
    }
    else
    {
      m_timer = 5.0f;
      Wave();
    }
  }
}
