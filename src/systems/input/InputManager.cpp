/*
 * Keeps a previous and a current snapshot of keys and mouse buttons and derives down, pressed and
 * released from the pair. Update copies current over previous, samples the pads, then pumps the
 * window's messages, whose handlers write the new current values. The Keyboard and Mouse queries
 * read the result through g_InputManager, which the constructor sets, and they cope with there
 * being no manager.
 */
#include "systems/input/InputManager.h"

#include <cstring>

#include "engine/core/Engine.h"
#include "engine/debug/TraceLog.h"
#include "platform/window/Window.h"

namespace Framework
{
  InputManager *g_InputManager = nullptr;

  namespace
  {
    constexpr int VK_MENU = 0x12;
    constexpr int VK_F10 = 0x79;
  }

  // Pads that fail to start are only logged; the manager still registers itself with the global
  // and the engine.
  InputManager::InputManager()
  {
    Trace(TRACE_INFO, "Initializing Game Pads");
    if (!Platform::InitPads())
      Trace(TRACE_WARNING, "Game pads are not available: %s", Platform::LastVideoError());
    g_InputManager = this;
    if (g_Engine)
      g_Engine->m_inputSystem = this;
  }

  // Each pointer is cleared only if it still names this object, so destroying an older manager
  // does not unhook a newer one.
  InputManager::~InputManager()
  {
    if (g_Engine && g_Engine->m_inputSystem == this)
      g_Engine->m_inputSystem = nullptr;
    if (g_InputManager == this)
      g_InputManager = nullptr;
    Platform::ShutdownPads();
  }

  void InputManager::Initialize()
  {
    Trace(TRACE_INFO, "Initializing Mouse");
    std::memset(m_mousePrevious, 0, sizeof(m_mousePrevious));
    std::memset(m_mouseCurrent, 0, sizeof(m_mouseCurrent));
    Trace(TRACE_INFO, "Initializing Keyboard");
    std::memset(m_keysPrevious, 0, sizeof(m_keysPrevious));
    std::memset(m_keysCurrent, 0, sizeof(m_keysCurrent));
  }

  void InputManager::Update(float /*dt*/)
  {
    // The roll has to come before the pump. Copied afterwards, previous would equal current and no
    // press or release would ever show.
    std::memcpy(m_mousePrevious, m_mouseCurrent, sizeof(m_mouseCurrent));
    std::memcpy(m_keysPrevious, m_keysCurrent, sizeof(m_keysCurrent));
    for (GamePadInput &pad : m_pads)
      pad.Sample();

    // With no window to pump, the roll above has already made both snapshots equal, so held keys
    // read as down and there are no edges.
    if (!g_Engine || !g_Engine->m_window)
      return;
    Platform::EventHandler handlers[] = {
      [this](const Platform::Event &event) {
        HandleMouse(event);
        return false;
      },
      [this](const Platform::Event &event) {
        HandleKey(event);
        return false;
      },
    };
    g_Engine->m_window->PumpMessages(handlers, 2);
  }

  // Reads pad 0 afresh into its live state, without rolling the down flags as Sample does.
  void *InputManager::GetDebugData()
  {
    Platform::PadGetState(0, &m_pads[0].m_state);
    m_debug = &m_pads[0];
    return m_debug;
  }

  void InputManager::HandleMouse(const Platform::Event &event)
  {
    using Platform::EventKind;
    switch (event.m_kind)
    {
      case EventKind::MouseMove:
        m_mouseX = static_cast<float>(event.m_x);
        m_mouseY = static_cast<float>(event.m_y);
        break;
      case EventKind::MouseDown:
      case EventKind::MouseUp:
        // A button outside 0..2 would index past the three-entry arrays.
        if (event.m_button >= 0 && event.m_button < s_mouseButtons)
        {
          m_mousePrevious[event.m_button] = m_mouseCurrent[event.m_button];
          m_mouseCurrent[event.m_button] = event.m_kind == EventKind::MouseDown ? 1 : 0;
        }
        break;
      default:
        break;
    }
  }

  void InputManager::HandleKey(const Platform::Event &event)
  {
    using Platform::EventKind;
    if (event.m_kind != EventKind::KeyDown && event.m_kind != EventKind::KeyUp)
      return;
    // Alt, Alt combinations and F10 are system keys, which never reach the key state.
    if (event.m_alt || event.m_key == VK_MENU || event.m_key == VK_F10)
      return;
    // Code 0 is refused too, so the keys that can change are 1 to 255.
    if (event.m_key <= 0 || event.m_key >= s_keyCount)
      return;
    // The pair is rolled at each event as well, so it holds the last transition: a repeated
    // KeyDown on a held key gives 1 and 1, which reads as down.
    m_keysPrevious[event.m_key] = m_keysCurrent[event.m_key];
    m_keysCurrent[event.m_key] = event.m_kind == EventKind::KeyDown ? 1 : 0;
  }

  GamePadInput *InputManager::GetPad(int index)
  {
    if (index < 0 || index >= s_padCount)
      return nullptr;
    return &m_pads[index];
  }

  namespace
  {
    // Tests the global before the callers go through it, and bounds the index they use.
    bool KeyIn(unsigned key) { return g_InputManager && key < InputManager::s_keyCount; }
    bool ButtonIn(unsigned button) { return g_InputManager && button < InputManager::s_mouseButtons; }
  }

  // At most one of the three queries is true for a key. One held from frame 1 is pressed in frame
  // 1 and down from frame 2 on, so code that wants "held at all" must ask both.
  bool Keyboard::IsDown(unsigned key)
  {
    return KeyIn(key) && g_InputManager->m_keysPrevious[key] && g_InputManager->m_keysCurrent[key];
  }

  bool Keyboard::IsPressed(unsigned key)
  {
    return KeyIn(key) && !g_InputManager->m_keysPrevious[key] && g_InputManager->m_keysCurrent[key];
  }

  bool Keyboard::IsReleased(unsigned key)
  {
    return KeyIn(key) && g_InputManager->m_keysPrevious[key] && !g_InputManager->m_keysCurrent[key];
  }

  bool Mouse::IsDown(unsigned button)
  {
    return ButtonIn(button) && g_InputManager->m_mousePrevious[button] && g_InputManager->m_mouseCurrent[button];
  }

  bool Mouse::IsPressed(unsigned button)
  {
    return ButtonIn(button) && !g_InputManager->m_mousePrevious[button] && g_InputManager->m_mouseCurrent[button];
  }

  bool Mouse::IsReleased(unsigned button)
  {
    return ButtonIn(button) && g_InputManager->m_mousePrevious[button] && !g_InputManager->m_mouseCurrent[button];
  }

  Vec2 Mouse::GetPosition()
  {
    return g_InputManager ? Vec2(g_InputManager->m_mouseX, g_InputManager->m_mouseY) : Vec2();
  }
}
