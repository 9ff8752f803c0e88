/*
 * Opens the window and turns platform events into engine messages and changes of g_WindowActive.
 * Create starts video before it asks for the desktop size and makes the window. PumpMessages then
 * offers events to a chain of handlers that ends in WndProc, which broadcasts resizing and
 * activation through g_Engine. Without an engine the messages are dropped, but the active flag can
 * still change.
 */
#include "engine/window/Window32.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "engine/debug/Assert.h"
#include "engine/debug/TraceLog.h"

namespace Framework
{
  namespace
  {
    const char *const s_windowSource = "engine/window/Window32";

    void Broadcast(Message &message)
    {
      if (g_Engine)
        g_Engine->SystemMessage(&message);
    }

    void Activate(Platform::Window *window)
    {
      // The message goes out before the flag is set, so code running during this broadcast still
      // reads the earlier g_WindowActive; the Size case sets the flag first.
      Message activated(MSG_WINDOW_ACTIVATED);
      Broadcast(activated);
      Platform::ShowCursor(false);
      if (window)
        window->Restore();
      g_WindowActive = true;
    }
  }

  Platform::Size Window32::ComputeClientSize(Platform::Size desktop, bool fullscreen)
  {
    Platform::Size size{s_defaultWidth, s_defaultHeight};
    if (fullscreen)
      return desktop;
    // Each side is cut on its own and only when it exceeds the desktop: a default height above 768
    // becomes 618 on a desktop 768 high, while an equal height stays as it is.
    if (size.width > desktop.width)
      size.width = desktop.width - 50;
    if (size.height > desktop.height)
      size.height = desktop.height - 150;
    return size;
  }

  // Returns no result: failures show in the assert print and the log. If video fails the size
  // fields keep their old values; if only the window fails they already hold the computed size.
  void Window32::Create(bool fullscreen)
  {
    if (!Platform::InitVideo())
    {
      AssertPrint("InitVideo()", s_windowSource, __LINE__, "Window class failed to register!");
      Trace(TRACE_ERROR, "Video start-up failed: %s", Platform::LastVideoError());
      return;
    }
    Platform::Size size = ComputeClientSize(Platform::GetDesktopSize(), fullscreen);
    m_width = size.width;
    m_height = size.height;
    if (!m_handle.Create(s_caption, m_width, m_height))
    {
      AssertPrint("m_handle", s_windowSource, __LINE__, "Window failed to create!");
      Trace(TRACE_ERROR, "Window creation failed: %s", Platform::LastVideoError());
    }
  }

  // True means the event was taken, false that it was not.
  bool Window32::WndProc(const Platform::Event &event)
  {
    using Platform::EventKind;
    switch (event.m_kind)
    {
      case EventKind::Destroy:
        if (g_Engine)
          g_Engine->Quit();
        return true;

      case EventKind::Size:
      {
        ResizeMessage resize(static_cast<float>(event.m_width), static_cast<float>(event.m_height));
        Broadcast(resize);
        // Other size kinds broadcast the new size but leave the active state alone.
        if (event.m_sizeKind == 1)
        {
          g_WindowActive = false;
          Message deactivated(MSG_WINDOW_DEACTIVATED);
          Broadcast(deactivated);
        }
        else if (event.m_sizeKind == 0)
        {
          g_WindowActive = true;
          Message activated(MSG_WINDOW_ACTIVATED);
          Broadcast(activated);
        }
        return true;
      }

      case EventKind::Activate:
      {
        // Only a running engine that is neither editing nor in PIE hides the cursor and minimizes
        // on focus loss. Otherwise, losing focus changes nothing here.
        bool gameBuild = g_Engine && !g_Engine->m_editing && !g_Engine->m_inPIE;
        if (gameBuild)
        {
          if (event.m_activate == 1 || event.m_activate == 2)
          {
            Activate(GetHandle());
          }
          else if (event.m_activate == 0)
          {
            Message deactivated(MSG_WINDOW_DEACTIVATED);
            Broadcast(deactivated);
            if (GetHandle())
              m_handle.Minimize();
            g_WindowActive = false;
          }
        }
        else if (event.m_activate != 0 && !g_WindowActive)
        {
          // Focus coming back always wakes the game, even where the restore that
          // should have woken it never arrives (a display without a window manager).
          g_WindowActive = true;
          // Sent only when the flag was false, so repeated focus events do not repeat the message.
          Message activated(MSG_WINDOW_ACTIVATED);
          Broadcast(activated);
        }
        return true;
      }

      case EventKind::KeyDown:
      case EventKind::MouseDown:
        // Input reaching a window that is not minimized means the user is at it:
        // without a window manager no activation would ever tell us so.
        if (!g_WindowActive && g_Engine && !(GetHandle() && m_handle.IsMinimized()))
        {
          Platform::Event click;
          click.m_kind = EventKind::Activate;
          // The value 2 wakes the window in both branches of the Activate case. Each sets
          // g_WindowActive, so the next key or click skips this step.
          click.m_activate = 2;
          WndProc(click);
        }
        // A key press stays unclaimed even when it woke the window; a mouse press is claimed
        // either way.
        return event.m_kind == EventKind::MouseDown;

      case EventKind::MouseMove:
      case EventKind::MouseUp:
      case EventKind::MouseWheel:
      case EventKind::Paint:
        return true;

      default:
        return false;
    }
  }

  void Window32::PumpMessages(const Platform::EventHandler *handlers, int count)
  {
    // The bars see every message first; one they take reaches neither input nor the procedure.
    std::vector<Platform::EventHandler> chain;
    // With no tweak handler set this yields false, and the event passes on.
    chain.push_back([this](const Platform::Event &event) { return m_tweakHandler && m_tweakHandler(event); });
    chain.insert(chain.end(), handlers, handlers + count);
    // Last in the chain, so WndProc gets what the earlier handlers declined.
    chain.push_back([this](const Platform::Event &event) { return WndProc(event); });
    Platform::PumpEvents(chain.data(), static_cast<int>(chain.size()));
  }
}
