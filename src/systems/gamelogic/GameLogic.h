#pragma once

#include "engine/core/ISystem.h"

namespace Framework
{
  // Drives gameplay: every frame sends the step to each started space's
  // "LogicUpdate" (unless paused) and "FrameUpdate" hooks, then removes the
  // objects destroyed during the frame, before physics and graphics run.
  class GameLogic : public ISystem
  {
  public:
    struct Statistics
    {
      int m_spaces = 0;
      int m_objects = 0;
      int m_components = 0;
    };

    GameLogic();
    ~GameLogic() override;

    void RegisterComponents() override;
    void Update(float dt) override;
    void ReceiveMessage(Message *message) override;
    std::string GetName() override { return "GameLogic"; }
    void *GetDebugData() override { return &m_statistics; }

    Statistics m_statistics;
  };

  extern GameLogic *g_GameLogic;
}
