#pragma once

#include "modules/meta/Handle.h"

namespace Framework
{
  class GameComponent;
  class GameSpace;

  // A timed arena event run by the level logic: started once with the level
  // logic component, then updated every frame while it is the level's
  // current one. It only creates hazards in the level's space and places
  // them; what it created outlives it.
  class LevelEvent
  {
  public:
    virtual ~LevelEvent() = default;
    virtual void Update(float dt) = 0;
    virtual void Start(GameComponent *level) = 0;

  protected:
    // The level's space, null before the start or once the level is gone.
    GameSpace *Space() const;
    void Remember(GameComponent *level);

    GameSpace *m_space = nullptr;
    Handle m_level = Handle::null;
  };

  // Showers of three asteroids: one at the start, another at the first
  // update, two more 2 s apart, then one every 5 s.
  class LEAsteroids : public LevelEvent
  {
  public:
    void Update(float dt) override;
    void Start(GameComponent *level) override;
    void Wave();

    float m_timer = 0.0f;
    int m_wavesLeft = 3;
  };

  // Sweeps of the giant kill box every 7 s, each announced 2.5 s ahead by
  // red lights on the side it comes from.
  class LEGrinderBig : public LevelEvent
  {
  public:
    void Update(float dt) override;
    void Start(GameComponent *level) override;
    void Warn();
    void SendBox();

    float m_timer = 7.0f;
    bool m_warned = false;
    bool m_warningSide = false;
  };

  // One pinwheel rolling in from a random side.
  class LEPinwheel : public LevelEvent
  {
  public:
    void Update(float dt) override;
    void Start(GameComponent *level) override;
  };
}
