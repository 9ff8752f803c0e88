#pragma once

#include <cstdint>

#include "engine/core/ISystem.h"
#include "engine/math/Vec2.h"
#include "systems/input/GamePadInput.h"

namespace Platform
{
  struct Event;
}

namespace Framework
{
  // The first system of every frame: rolls the previous-frame states, reads the
  // four pads and pumps the window's messages into keyboard and mouse state.
  class InputManager : public ISystem
  {
  public:
    static constexpr int s_keyCount = 256;
    static constexpr int s_mouseButtons = 3;
    static constexpr int s_padCount = 4;

    InputManager();
    ~InputManager() override;

    void Initialize() override;
    void Update(float dt) override;
    std::string GetName() override { return "VantorInput"; }
    void *GetDebugData() override;

    // The pump's first two handlers; they never consume a message.
    void HandleMouse(const Platform::Event &event);
    void HandleKey(const Platform::Event &event);

    // Null for an index outside 0..3.
    GamePadInput *GetPad(int index);

    uint8_t m_mousePrevious[s_mouseButtons] = {};
    uint8_t m_mouseCurrent[s_mouseButtons] = {};
    float m_mouseX = 0.0f;
    float m_mouseY = 0.0f;
    uint8_t m_keysPrevious[s_keyCount] = {};
    uint8_t m_keysCurrent[s_keyCount] = {};
    GamePadInput m_pads[s_padCount] = {GamePadInput(0), GamePadInput(1), GamePadInput(2), GamePadInput(3)};
    GamePadInput *m_debug = nullptr;
  };

  extern InputManager *g_InputManager;

  // Edges: pressed when up before this frame's messages and down after; down
  // when down both before and after; released when down before and up after.
  // Out-of-range keys and buttons are never down.
  class Keyboard
  {
  public:
    static bool IsDown(unsigned key);
    static bool IsPressed(unsigned key);
    static bool IsReleased(unsigned key);
  };

  class Mouse
  {
  public:
    static bool IsDown(unsigned button);
    static bool IsPressed(unsigned button);
    static bool IsReleased(unsigned button);
    static Vec2 GetPosition();
  };
}
