#include "platform/pad/Pad.h"

#include <SDL.h>

namespace Platform
{
  namespace
  {
    struct Slot
    {
      SDL_GameController *m_controller = nullptr;
      SDL_JoystickID m_instance = -1;
      PadGamepad m_last;
      uint32_t m_packet = 0;
    };

    Slot s_slots[PAD_MAX_USERS];
    bool s_started = false;
    // Which start of the pads this is: a virtual pad attached under an
    // earlier one holds a joystick SDL has freed since.
    std::uint64_t s_starts = 0;

    struct ButtonMap
    {
      SDL_GameControllerButton m_sdl;
      uint16_t m_mask;
    };

    const ButtonMap s_buttons[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_DPAD_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DPAD_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_DPAD_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_DPAD_RIGHT},
      {SDL_CONTROLLER_BUTTON_START, PAD_START},
      {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_LEFT_THUMB},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_RIGHT_THUMB},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LEFT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RIGHT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_A, PAD_A},
      {SDL_CONTROLLER_BUTTON_B, PAD_B},
      {SDL_CONTROLLER_BUTTON_X, PAD_X},
      {SDL_CONTROLLER_BUTTON_Y, PAD_Y},
    };

    // SDL's y axes grow downwards over -32768..32767; XInput's grow upwards over
    // the same range. The bitwise complement maps one range onto the other exactly.
    int16_t FlipAxis(int16_t value) { return static_cast<int16_t>(~value); }

    // SDL triggers run 0..32767; XInput's 0..255.
    uint8_t TriggerByte(int16_t value) { return value <= 0 ? 0 : static_cast<uint8_t>(value >> 7); }

    // The virtual driver's trigger axes span the full raw range, which SDL folds
    // onto 0..32767; aim at the middle of the byte's bucket so rounding cannot
    // move it into the next one.
    int16_t VirtualTriggerAxis(uint8_t value)
    {
      int folded = value == 255 ? 32767 : (value << 7) + 64;
      int raw = folded * 2 - 32768;
      return static_cast<int16_t>(raw > 32767 ? 32767 : raw);
    }

    bool Same(const PadGamepad &a, const PadGamepad &b)
    {
      return a.m_buttons == b.m_buttons && a.m_leftTrigger == b.m_leftTrigger &&
             a.m_rightTrigger == b.m_rightTrigger && a.m_thumbLX == b.m_thumbLX && a.m_thumbLY == b.m_thumbLY &&
             a.m_thumbRX == b.m_thumbRX && a.m_thumbRY == b.m_thumbRY;
    }

    bool Opened(SDL_JoystickID instance)
    {
      for (const Slot &slot : s_slots)
        if (slot.m_controller && slot.m_instance == instance)
          return true;
      return false;
    }

    // Frees the slots of pads that went away, then gives every new pad the first free slot.
    void Refresh()
    {
      if (!s_started)
        return;
      SDL_GameControllerUpdate();
      for (Slot &slot : s_slots)
      {
        if (slot.m_controller && !SDL_GameControllerGetAttached(slot.m_controller))
        {
          SDL_GameControllerClose(slot.m_controller);
          slot = Slot();
        }
      }
      int count = SDL_NumJoysticks();
      for (int device = 0; device < count; ++device)
      {
        // The mapping look-up is the dear part: a pad already opened skips it.
        if (Opened(SDL_JoystickGetDeviceInstanceID(device)) || !SDL_IsGameController(device))
          continue;
        for (Slot &slot : s_slots)
        {
          if (slot.m_controller)
            continue;
          SDL_GameController *controller = SDL_GameControllerOpen(device);
          if (controller)
          {
            slot.m_controller = controller;
            slot.m_instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
          }
          break;
        }
      }
    }
  }

  bool InitPads()
  {
    if (s_started)
      return true;
    // XInput reads pads whatever window has the focus; SDL would zero them for
    // a window in the background (and without a window manager ours always is).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0)
      return false;
    s_started = true;
    return true;
  }

  void ShutdownPads()
  {
    if (!s_started)
      return;
    for (Slot &slot : s_slots)
    {
      if (slot.m_controller)
        SDL_GameControllerClose(slot.m_controller);
      slot = Slot();
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
    s_started = false;
    ++s_starts;
  }

  bool PadSlotConnected(uint32_t user)
  {
    Refresh();
    return user < PAD_MAX_USERS && s_slots[user].m_controller != nullptr;
  }

  uint32_t PadGetState(uint32_t user, PadState *state)
  {
    if (user >= PAD_MAX_USERS || !state)
      return PAD_NOT_CONNECTED;
    Refresh();
    Slot &slot = s_slots[user];
    if (!slot.m_controller)
      return PAD_NOT_CONNECTED;
    SDL_GameController *c = slot.m_controller;
    PadGamepad pad;
    for (const ButtonMap &button : s_buttons)
      if (SDL_GameControllerGetButton(c, button.m_sdl))
        pad.m_buttons |= button.m_mask;
    pad.m_leftTrigger = TriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    pad.m_rightTrigger = TriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    pad.m_thumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    pad.m_thumbLY = FlipAxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    pad.m_thumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    pad.m_thumbRY = FlipAxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    if (!Same(pad, slot.m_last))
    {
      ++slot.m_packet;
      slot.m_last = pad;
    }
    state->m_packetNumber = slot.m_packet;
    state->m_gamepad = pad;
    return PAD_SUCCESS;
  }

  uint32_t PadSetState(uint32_t user, const PadVibration *vibration)
  {
    if (user >= PAD_MAX_USERS || !vibration)
      return PAD_NOT_CONNECTED;
    Refresh();
    Slot &slot = s_slots[user];
    if (!slot.m_controller)
      return PAD_NOT_CONNECTED;
    // XInput keeps a motor running until told otherwise; SDL wants a duration,
    // so ask for the longest one it takes.
    SDL_GameControllerRumble(slot.m_controller, vibration->m_leftMotorSpeed, vibration->m_rightMotorSpeed, 0xFFFF);
    return PAD_SUCCESS;
  }

  namespace
  {
    int SDLCALL VirtualRumble(void *userdata, Uint16 low, Uint16 high)
    {
      VirtualPad *pad = static_cast<VirtualPad *>(userdata);
      pad->m_lastLowRumble = low;
      pad->m_lastHighRumble = high;
      ++pad->m_rumbleCalls;
      return 0;
    }

    SDL_Joystick *Joystick(void *joystick) { return static_cast<SDL_Joystick *>(joystick); }
  }

  VirtualPad::~VirtualPad() { Detach(); }

  bool VirtualPad::Attach()
  {
    if (LiveJoystick() || !InitPads())
      return m_joystick != nullptr;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual pad";
    desc.userdata = this;
    desc.Rumble = VirtualRumble;
    m_deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
    if (m_deviceIndex < 0)
      return false;
    m_joystick = SDL_JoystickOpen(m_deviceIndex);
    if (!m_joystick)
    {
      SDL_JoystickDetachVirtual(m_deviceIndex);
      m_deviceIndex = -1;
      return false;
    }
    m_padsStart = s_starts;
    SetTriggers(0, 0);
    return true;
  }

  bool VirtualPad::IsAttached() const { return m_joystick && s_started && m_padsStart == s_starts; }

  void *VirtualPad::LiveJoystick()
  {
    // Once the pads have been shut down, SDL has closed and freed the
    // joystick and its virtual device: touching them again reads freed
    // memory (a test's pad destroyed after the engine it drove).
    if (m_joystick && (!s_started || m_padsStart != s_starts))
    {
      m_joystick = nullptr;
      m_deviceIndex = -1;
    }
    return m_joystick;
  }

  void VirtualPad::Detach()
  {
    if (!LiveJoystick())
      return;
    SDL_JoystickID instance = SDL_JoystickInstanceID(Joystick(m_joystick));
    SDL_JoystickClose(Joystick(m_joystick));
    m_joystick = nullptr;
    // The device index may have shifted since attaching; find it again.
    for (int device = 0; device < SDL_NumJoysticks(); ++device)
    {
      if (SDL_JoystickGetDeviceInstanceID(device) == instance)
      {
        SDL_JoystickDetachVirtual(device);
        break;
      }
    }
    m_deviceIndex = -1;
  }

  void VirtualPad::SetButtons(uint16_t mask)
  {
    if (!LiveJoystick())
      return;
    for (const ButtonMap &button : s_buttons)
      SDL_JoystickSetVirtualButton(Joystick(m_joystick), button.m_sdl, (mask & button.m_mask) ? 1 : 0);
  }

  void VirtualPad::SetThumbs(int16_t lx, int16_t ly, int16_t rx, int16_t ry)
  {
    if (!LiveJoystick())
      return;
    SDL_JoystickSetVirtualAxis(Joystick(m_joystick), SDL_CONTROLLER_AXIS_LEFTX, lx);
    SDL_JoystickSetVirtualAxis(Joystick(m_joystick), SDL_CONTROLLER_AXIS_LEFTY, FlipAxis(ly));
    SDL_JoystickSetVirtualAxis(Joystick(m_joystick), SDL_CONTROLLER_AXIS_RIGHTX, rx);
    SDL_JoystickSetVirtualAxis(Joystick(m_joystick), SDL_CONTROLLER_AXIS_RIGHTY, FlipAxis(ry));
  }

  void VirtualPad::SetTriggers(uint8_t left, uint8_t right)
  {
    if (!LiveJoystick())
      return;
    SDL_JoystickSetVirtualAxis(Joystick(m_joystick), SDL_CONTROLLER_AXIS_TRIGGERLEFT, VirtualTriggerAxis(left));
    SDL_JoystickSetVirtualAxis(Joystick(m_joystick), SDL_CONTROLLER_AXIS_TRIGGERRIGHT, VirtualTriggerAxis(right));
  }
}
