#pragma once

#include <cstdint>

namespace Platform
{
  // Game pads in the shape of XInput: four user slots, the button bit mask,
  // triggers 0..255, thumbs -32768..32767 with y positive up, motors 0..65535.
  constexpr uint32_t PAD_MAX_USERS = 4;
  constexpr uint32_t PAD_SUCCESS = 0;
  constexpr uint32_t PAD_NOT_CONNECTED = 1167;  // the Win32 "device not connected" code

  enum PadButton : uint16_t
  {
    PAD_DPAD_UP = 0x0001,
    PAD_DPAD_DOWN = 0x0002,
    PAD_DPAD_LEFT = 0x0004,
    PAD_DPAD_RIGHT = 0x0008,
    PAD_START = 0x0010,
    PAD_BACK = 0x0020,
    PAD_LEFT_THUMB = 0x0040,
    PAD_RIGHT_THUMB = 0x0080,
    PAD_LEFT_SHOULDER = 0x0100,
    PAD_RIGHT_SHOULDER = 0x0200,
    PAD_A = 0x1000,
    PAD_B = 0x2000,
    PAD_X = 0x4000,
    PAD_Y = 0x8000,
  };

  struct PadGamepad
  {
    uint16_t m_buttons = 0;
    uint8_t m_leftTrigger = 0;
    uint8_t m_rightTrigger = 0;
    int16_t m_thumbLX = 0;
    int16_t m_thumbLY = 0;
    int16_t m_thumbRX = 0;
    int16_t m_thumbRY = 0;
  };

  struct PadState
  {
    uint32_t m_packetNumber = 0;  // changes whenever the pad's state changes
    PadGamepad m_gamepad;
  };

  struct PadVibration
  {
    uint16_t m_leftMotorSpeed = 0;
    uint16_t m_rightMotorSpeed = 0;
  };

  // Starts SDL's game controller support (SDL_GAMECONTROLLERCONFIG applies).
  bool InitPads();
  void ShutdownPads();

  // Fills the state of the pad in the slot; a failed read leaves it untouched.
  uint32_t PadGetState(uint32_t user, PadState *state);
  uint32_t PadSetState(uint32_t user, const PadVibration *vibration);

  // The slot a connected pad occupies: pads take the first free slot when they
  // appear and keep it until they are removed.
  bool PadSlotConnected(uint32_t user);

  // A pad that exists only in software, through SDL's own virtual joystick
  // driver, so tests drive the real code path from device to record.
  class VirtualPad
  {
  public:
    VirtualPad() = default;
    ~VirtualPad();
    VirtualPad(const VirtualPad &) = delete;
    VirtualPad &operator=(const VirtualPad &) = delete;

    bool Attach();
    void Detach();
    bool IsAttached() const;

    // Sets the buttons of an XInput mask; the others are released.
    void SetButtons(uint16_t mask);
    void SetThumbs(int16_t lx, int16_t ly, int16_t rx, int16_t ry);  // XInput sense: y up
    void SetTriggers(uint8_t left, uint8_t right);

    uint16_t m_lastLowRumble = 0;
    uint16_t m_lastHighRumble = 0;
    int m_rumbleCalls = 0;

  private:
    // The joystick while SDL still holds it: a shutdown of the pads closes
    // and frees it, and the pad then lets go of it unseen.
    void *LiveJoystick();

    void *m_joystick = nullptr;
    int m_deviceIndex = -1;
    std::uint64_t m_padsStart = 0;
  };
}
