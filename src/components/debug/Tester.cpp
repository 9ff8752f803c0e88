/*
 * Sends a fixed table of lighting events through the space's hooks once and then stays idle. The
 * update hook stays connected until Remove; m_done is what prevents a second round.
 */
#include "components/debug/Tester.h"

#include "components/match/lights/BlockLights.h"
#include "engine/hooks/Events.h"
#include "modules/functionbinding/Function.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  void Tester::Initialize()
  {
    if (m_space)
      m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&Tester::LogicUpdate>());
  }

  void Tester::Remove()
  {
    if (m_space)
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
  }

  void Tester::LogicUpdate(float)
  {
    // Setting m_done back to 0 makes the next update send the whole table again.
    if (m_done != 0.0f || !m_space)
      return;
    struct Row
    {
      unsigned mask;
      float duration;
      bool permanent;
      LightColor color;
      float value1;
      const char *pattern;
    };
    // Sent from top to bottom within one update, so the permanent row goes out before the two
    // timed ones.
    const Row rows[] = {
      {0xffffffffu, 0.0f, true, {0.2f, 0.8f, 0.2f, 1.0f}, 2.0f, "jklmnopqrstuvwxyzyxwvutsrqponmlkj"},
      {1u, 2.8f, false, {1.0f, 0.1f, 0.2f, 1.0f}, 0.4f, "zzmzmzzzz"},
      {1u, 1.0f, false, {1.0f, 0.1f, 0.2f, 1.0f}, 0.8f, "nmonqnmomnmomomno"},
    };
    for (const Row &row : rows)
    {
      LightingEventArgs args;
      args.duration = row.duration;
      args.permanent = row.permanent;
      args.settings.color = row.color;
      args.settings.fx = BlockLights::FX_PATTERN;
      args.settings.value1 = row.value1;
      args.settings.pattern = row.pattern;
      m_space->GetHooks().Call(Events::LightingEvent, row.mask, args);
      // Adds up over rounds: 3 after the first one.
      ++m_eventsSent;
    }
    m_done = 1.0f;
  }
}
