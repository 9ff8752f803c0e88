/*
 * Overwrites the raw state of unconnected pads with random input kept per bot. Update counts two
 * timers per bot down, lets RollButtons and RollSticks refill the state and timer that ran out,
 * and copies the bot's state into the pad on every call. The F8 switch is read last.
 */
#include "systems/input/Skynet.h"

#include <cstdlib>

#include "engine/math/Random.h"
#include "systems/input/InputManager.h"

namespace Framework
{
  Skynet *g_Skynet = nullptr;

  namespace
  {
    constexpr unsigned VK_F8 = 0x77;
    const uint16_t s_faceButtons[4] = {0x1000, 0x2000, 0x4000, 0x8000};
  }

  Skynet::Skynet(int on) : m_on(on), m_input(g_InputManager) { g_Skynet = this; }

  Skynet::~Skynet()
  {
    m_input = nullptr;
    if (g_Skynet == this)
      g_Skynet = nullptr;
  }

  void *Skynet::GetDebugData()
  {
    // Hands out a copy, so a write through the pointer does not change m_on.
    m_debugCopy = m_on;
    return &m_debugCopy;
  }

  void Skynet::RollButtons(Bot &bot)
  {
    Platform::PadGamepad &pad = bot.m_state.m_gamepad;
    pad.m_buttons = 0;
    int r = RandomInt(0, 100);
    if (r > 60)
    {
      int count = r > 80 ? 2 : 1;
      int previous = -1;
      for (int i = 0; i < count; ++i)
      {
        int d;
        // Draws again until the second button differs; the same bit twice would leave only one
        // pressed.
        do
          d = std::rand() % 4;
        while (d == previous);
        previous = d;
        pad.m_buttons |= s_faceButtons[d];
      }
    }
    r = RandomInt(0, 100);
    if (r > 60)
    {
      // 80 and above sets both bits; below that parity picks one, so 70 gives 0x0100 and 71 gives
      // 0x0200.
      if (r >= 80)
        pad.m_buttons |= 0x0300;
      else
        pad.m_buttons |= (r % 2 == 0) ? 0x0100 : 0x0200;
    }
    r = RandomInt(0, 100);
    if (r > 50)
    {
      pad.m_leftTrigger = static_cast<uint8_t>(RandomInt(0, 255));
      pad.m_rightTrigger = static_cast<uint8_t>(RandomInt(0, 255));
    }
    else
    {
      pad.m_leftTrigger = 0;
      pad.m_rightTrigger = 0;
    }
    // Counted in updates and rolled again below 0, so a timer of 30 keeps this state for 31
    // updates.
    bot.m_buttonTimer = RandomInt(1, 60);
  }

  void Skynet::RollSticks(Bot &bot)
  {
    Platform::PadGamepad &pad = bot.m_state.m_gamepad;
    pad.m_thumbLX = static_cast<int16_t>(RandomInt(-32767, 32767));
    pad.m_thumbLY = static_cast<int16_t>(RandomInt(-32767, 32767));
    pad.m_thumbRX = static_cast<int16_t>(RandomInt(-32767, 32767));
    pad.m_thumbRY = static_cast<int16_t>(RandomInt(-32767, 32767));
    bot.m_stickTimer = RandomInt(30, 90);
  }

  void Skynet::Update(float /*dt*/)
  {
    // The manager may not have existed yet at construction.
    if (!m_input)
      m_input = g_InputManager;
    if (!m_input)
      return;
    if (m_on == 1)
    {
      for (int index = 1; index < 4; ++index)
      {
        GamePadInput &pad = m_input->m_pads[index];
        // A connected pad keeps its own input, and its bot's timers stand still meanwhile.
        if (pad.Connected())
          continue;
        Bot &bot = m_bots[index];
        --bot.m_buttonTimer;
        --bot.m_stickTimer;
        if (bot.m_buttonTimer < 0)
          RollButtons(bot);
        if (bot.m_stickTimer < 0)
          RollSticks(bot);
        pad.m_state = bot.m_state;
      }
    }
    // Read after the bots have written: switching on takes effect at the next update, and
    // switching off also wipes what this call just wrote.
    if (Keyboard::IsPressed(VK_F8))
    {
      m_on = m_on == 0 ? 1 : 0;
      if (m_on == 0)
        for (GamePadInput &pad : m_input->m_pads)
          pad.ClearState();
    }
  }
}
