#pragma once

#include "types/object/GameComponent.h"

namespace Framework
{
  // Tries out the arena lights: on its first logic update it sends three
  // lighting events (a slow green sweep as every group's new default, then
  // two red patterns on group bit 1, the second interrupting the first) and
  // then does nothing more.
  class Tester : public GameComponent
  {
  public:
    void Initialize() override;
    void Remove() override;
    void LogicUpdate(float dt);

    float m_done = 0.0f;
    int m_eventsSent = 0;
  };
}
