#pragma once

#include "engine/core/ISystem.h"
#include "platform/pad/Pad.h"

namespace Framework
{
  class InputManager;

  // Plays the pads nobody holds: while on, writes random but plausible states
  // into pads 1 to 3 when they are not connected. F8 switches it.
  class Skynet : public ISystem
  {
  public:
    struct Bot
    {
      int m_buttonTimer = 60;
      int m_stickTimer = 60;
      Platform::PadState m_state;
    };

    explicit Skynet(int on);
    ~Skynet() override;

    void Update(float dt) override;
    std::string GetName() override { return "Skynet"; }
    void *GetDebugData() override;

    // One re-roll of a bot's buttons and triggers, and of its sticks.
    static void RollButtons(Bot &bot);
    static void RollSticks(Bot &bot);

    int m_on;
    int m_debugCopy = 0;
    InputManager *m_input;
    Bot m_bots[4];
  };

  extern Skynet *g_Skynet;
}
