#pragma once

#include "platform/window/Window.h"

namespace Framework
{
  // The main window record: the window and the client size asked for at creation.
  // Its procedure turns window events into engine messages and the window-active flag.
  class Window32
  {
  public:
    static constexpr int s_defaultWidth = 1600;
    static constexpr int s_defaultHeight = 900;

    // Creates the window hidden; the graphics system shows it once the engine starts.
    void Create(bool fullscreen);
    Platform::Window *GetHandle() { return m_handle.IsCreated() ? &m_handle : nullptr; }

    // The caption of the game and the editor alike.
    static constexpr const char *s_caption = "Quorvik";

    // Full screen takes the desktop's size; a window that would not fit the desktop shrinks.
    static Platform::Size ComputeClientSize(Platform::Size desktop, bool fullscreen);

    // The window procedure. Returns true for the messages it handled.
    bool WndProc(const Platform::Event &event);

    // Pumps the window's messages: each goes to the tweak layer, then to the
    // given handlers (the input system's), then to the window procedure.
    void PumpMessages(const Platform::EventHandler *handlers = nullptr, int count = 0);

    // The tweak layer sees every message before the window procedure and may consume it.
    Platform::EventHandler m_tweakHandler;

    Platform::Window m_handle;
    int m_width = 0;
    int m_height = 0;
  };
}
