#pragma once

#include <string>

namespace Framework
{
  // A named world. The engine keeps spaces in creation order, starts them at the
  // first frame after their creation and removes them only between frames.
  class GameSpace
  {
  public:
    GameSpace();
    ~GameSpace();
    GameSpace(const GameSpace &) = delete;
    GameSpace &operator=(const GameSpace &) = delete;

    std::string GetName() const { return m_name; }
    bool GetPaused() const { return m_paused; }
    bool GetHidden() const { return m_hidden; }
    void SetPaused(bool paused) { m_paused = paused; }

    // Queues the space for removal after the current frame's systems have run.
    void Destroy();
    // Removes every object; the engine runs it with the clearing flag set.
    void Cleanup();

    std::string m_name;
    int m_spaceNumber = 0;
    bool m_clearing = false;
    bool m_paused = false;
    bool m_hidden = false;
    bool m_valid = true;
    bool m_started = false;
  };
}
