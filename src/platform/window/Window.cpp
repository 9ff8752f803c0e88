/*
 * Puts SDL2's video subsystem, its window and its event queue behind terms taken from Win32.
 * PumpEvents drains SDL's queue, has Translate turn each event into an Event, and offers the
 * result to the handlers in order. The Push functions feed the same queue, so synthetic events
 * take the same path through Translate as real ones. Window::Create starts video itself through
 * InitVideo, and s_videoStarted is the state shared by start, shutdown and the cursor call.
 */
#include "platform/window/Window.h"
#include "platform/signal/Termination.h"

#include <SDL.h>

#include <cstring>

namespace Platform
{
  namespace
  {
    SDL_Window *Native(void *window) { return static_cast<SDL_Window *>(window); }

    // True from a successful InitVideo until ShutdownVideo. SDL counts subsystem starts, so this
    // flag holds the count taken here at one however often InitVideo is called.
    bool s_videoStarted = false;
    // A termination request reaches the pump once, as the quit event SDL
    // itself would have queued for the signal.
    bool s_terminationQueued = false;

    // SDL numbers middle 2 and right 3, while Event uses 1 for right and 2 for middle. Further
    // buttons give -1, which makes Translate drop the event.
    int MouseButton(uint8_t sdlButton)
    {
      switch (sdlButton)
      {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
      }
    }

    // Translates one SDL event into the window procedure's terms; false when it
    // has no meaning for the window, the keyboard or the mouse.
    bool Translate(const SDL_Event &in, Event &out)
    {
      switch (in.type)
      {
        case SDL_QUIT:
          out.m_kind = EventKind::Destroy;
          return true;
        case SDL_WINDOWEVENT:
        {
          SDL_Window *window = SDL_GetWindowFromID(in.window.windowID);
          // The events of a window destroyed before they were read (SDL queues
          // some as it shows or resizes one) say nothing of any window there is now.
          if (!window)
            return false;
          switch (in.window.event)
          {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
              out.m_kind = EventKind::Size;
              out.m_width = in.window.data1;
              out.m_height = in.window.data2;
              // A size change can arrive while the window is maximized, so the kind comes from the
              // window's current flags. Reporting a plain 0 here would look like a restore.
              out.m_sizeKind = (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED)) ? 2 : 0;
              return true;
            case SDL_WINDOWEVENT_MINIMIZED:
              // A minimized Win32 window reports a zero client area.
              out.m_kind = EventKind::Size;
              // Width and height are left alone and stay 0, because PumpEvents passes in a fresh
              // Event each time.
              out.m_sizeKind = 1;
              return true;
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_RESTORED:
              out.m_kind = EventKind::Size;
              out.m_sizeKind = in.window.event == SDL_WINDOWEVENT_MAXIMIZED ? 2 : 0;
              // Unlike SIZE_CHANGED, these events carry no size in data1 and data2, so the window
              // is asked for it.
              if (window)
                SDL_GetWindowSize(window, &out.m_width, &out.m_height);
              return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
              out.m_kind = EventKind::Activate;
              out.m_activate = 1;
              return true;
            case SDL_WINDOWEVENT_FOCUS_LOST:
              out.m_kind = EventKind::Activate;
              out.m_activate = 0;
              return true;
            case SDL_WINDOWEVENT_EXPOSED:
              out.m_kind = EventKind::Paint;
              return true;
            // By default SDL also queues SDL_QUIT when the last window is closed, so one close can
            // reach the handlers as two Destroy events.
            case SDL_WINDOWEVENT_CLOSE:
              out.m_kind = EventKind::Destroy;
              return true;
            default:
              return false;
          }
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          out.m_kind = in.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
          // The scancode names the physical key, so the result does not change with the user's
          // keyboard layout. A key without a virtual-key code maps to 0 and is dropped by the
          // return below.
          out.m_key = ScancodeToVirtualKey(in.key.keysym.scancode);
          out.m_repeat = in.key.repeat != 0;
          out.m_alt = (in.key.keysym.mod & KMOD_ALT) != 0;
          return out.m_key != 0;
        case SDL_MOUSEMOTION:
          out.m_kind = EventKind::MouseMove;
          out.m_x = in.motion.x;
          out.m_y = in.motion.y;
          return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          out.m_kind = in.type == SDL_MOUSEBUTTONDOWN ? EventKind::MouseDown : EventKind::MouseUp;
          out.m_button = MouseButton(in.button.button);
          out.m_x = in.button.x;
          out.m_y = in.button.y;
          return out.m_button >= 0;
        case SDL_MOUSEWHEEL:
          out.m_kind = EventKind::MouseWheel;
          // SDL marks the wheel as flipped when the system reverses scrolling; negating undoes
          // that, so a flipped -1 becomes 1. Horizontal movement is not read, and a purely
          // sideways scroll arrives with m_wheel 0.
          out.m_wheel = in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -in.wheel.y : in.wheel.y;
          return true;
        case SDL_TEXTINPUT:
          out.m_kind = EventKind::Text;
          SDL_strlcpy(out.m_text, in.text.text, sizeof(out.m_text));
          return true;
        default:
          return false;
      }
    }
  }

  bool InitVideo()
  {
    if (s_videoStarted)
      return true;
    // On failure the flag stays false, so a later call tries again, and LastVideoError gives SDL's
    // reason.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      return false;
    s_videoStarted = true;
    return true;
  }

  // Destroy the Window first: quitting video frees the windows SDL still has, and m_native would
  // be left pointing at one of them.
  void ShutdownVideo()
  {
    if (!s_videoStarted)
      return;
    // These must be the same subsystems InitVideo started, since SDL counts each one separately.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    s_videoStarted = false;
  }

  // The text lives in SDL's own buffer and a later SDL error overwrites it, so read or copy it
  // straight after the failure.
  const char *LastVideoError() { return SDL_GetError(); }

  Size GetDesktopSize()
  {
    Size size;
    SDL_DisplayMode mode;
    // Display 0 is the one asked. If the query fails, the size stays 0 by 0.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
    {
      size.width = mode.w;
      size.height = mode.h;
    }
    return size;
  }

  Window::~Window() { Destroy(); }

  bool Window::Create(const char *caption, int clientWidth, int clientHeight)
  {
    // Makes a repeated Create replace the window instead of leaking it. If creation then fails,
    // the former window is already gone.
    Destroy();
    if (!InitVideo())
      return false;
    // The renderer makes an OpenGL 3.3 core context on this window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Everything is drawn into targets of the renderer's own, depth included;
    // the window only receives the finished picture, and a depth buffer of its
    // own would keep a software rasteriser off its fast paths.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // The frame is drawn straight into the window's back buffer, so it keeps
    // the alpha a texture of the same format would, byte for byte.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // The GL attributes have to be set before this call, because the window's pixel format is
    // chosen from them here. The window stays hidden until Show.
    SDL_Window *window = SDL_CreateWindow(caption, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, clientWidth,
                                          clientHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window)
      return false;
    m_native = window;
    m_id = SDL_GetWindowID(window);
    return true;
  }

  // Can be called repeatedly or with no window. Clearing the id matters as well: 0 is no SDL
  // window, so Translate drops window events pushed for a destroyed Window. Pointers taken from
  // GetNative are dangling afterwards.
  void Window::Destroy()
  {
    if (m_native)
      SDL_DestroyWindow(Native(m_native));
    m_native = nullptr;
    m_id = 0;
  }

  // Gives 0 by 0 when there is no window.
  Size Window::GetClientSize() const
  {
    Size size;
    if (m_native)
      SDL_GetWindowSize(Native(m_native), &size.width, &size.height);
    return size;
  }

  bool Window::IsVisible() const { return m_native && (SDL_GetWindowFlags(Native(m_native)) & SDL_WINDOW_SHOWN); }

  bool Window::IsMinimized() const
  {
    return m_native && (SDL_GetWindowFlags(Native(m_native)) & SDL_WINDOW_MINIMIZED);
  }

  const char *Window::GetCaption() const { return m_native ? SDL_GetWindowTitle(Native(m_native)) : ""; }

  void Window::Show()
  {
    if (m_native)
      SDL_ShowWindow(Native(m_native));
  }

  void Window::Minimize()
  {
    if (m_native)
      SDL_MinimizeWindow(Native(m_native));
  }

  void Window::Restore()
  {
    if (m_native)
      SDL_RestoreWindow(Native(m_native));
  }

  void Window::SetFullscreen(bool fullscreen)
  {
    // The desktop variant covers the screen without changing the display mode; 0 goes back to a
    // normal window.
    if (m_native)
      SDL_SetWindowFullscreen(Native(m_native), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }

  bool Window::IsFullscreen() const
  {
    return m_native && (SDL_GetWindowFlags(Native(m_native)) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

  void ShowCursor(bool show)
  {
    if (s_videoStarted)
      SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }

  void PumpEvents(const EventHandler *handlers, int count)
  {
    if (TerminationRequested() && !s_terminationQueued)
    {
      // Never cleared again, so a request that stays set does not queue a new quit on each pump.
      s_terminationQueued = true;
      PushQuitEvent();
    }
    SDL_Event sdlEvent;
    // Runs until the queue is empty, so events a handler pushes are handled in this same call. A
    // handler that answered every event with a new one would keep it from returning.
    while (SDL_PollEvent(&sdlEvent))
    {
      // Made anew for each SDL event, so fields Translate does not set hold their defaults rather
      // than values from the previous event.
      Event event;
      if (!Translate(sdlEvent, event))
        continue;
      // Empty handlers are skipped, since calling an empty std::function throws.
      for (int i = 0; i < count; ++i)
        if (handlers[i] && handlers[i](event))
          break;
    }
  }

  void PushKeyEvent(int virtualKey, bool down, bool repeat)
  {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    // Translate reads the scancode and not the sym, so this is the field that decides which key
    // the handlers see.
    event.key.keysym.scancode = static_cast<SDL_Scancode>(VirtualKeyToScancode(virtualKey));
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    SDL_PushEvent(&event);
  }

  void PushTextEvent(const char *text)
  {
    if (!text)
      return;
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event's buffer is fixed, so longer text is cut to fit and still terminated.
    SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
    SDL_PushEvent(&event);
  }

  void PushMouseButtonEvent(int button, bool down, int x, int y)
  {
    // The inverse of MouseButton, indexed by Event's numbering: 1 becomes SDL_BUTTON_RIGHT, which
    // Translate turns back into 1.
    static const uint8_t buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    if (button < 0 || button > 2)
      return;
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = buttons[button];
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
  }

  void PushMouseMotionEvent(int x, int y)
  {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
  }

  bool QuitRequested()
  {
    // Asked first, so a termination request is reported even before SDL's events are started.
    if (TerminationRequested())
      return true;
    if (!SDL_WasInit(SDL_INIT_EVENTS))
      return false;
    // Moves what the system has sent into SDL's queue; SDL_HasEvent only looks there and removes
    // nothing. SDL wants this called on the thread that started video.
    SDL_PumpEvents();
    return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
  }

  // Carries no window id, so Translate passes it on even when no window exists.
  void PushQuitEvent()
  {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  }
}

namespace Platform
{
  // Only announces the change; the window itself is not altered. For Maximized and Restored,
  // Translate therefore reports the window's real current size. A Close pushed here is a window
  // event, not SDL_QUIT, so QuitRequested does not count it.
  void PushWindowEvent(const Window &window, WindowChange change)
  {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window.GetId();
    switch (change)
    {
      case WindowChange::Minimized: event.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
      case WindowChange::Restored: event.window.event = SDL_WINDOWEVENT_RESTORED; break;
      case WindowChange::Maximized: event.window.event = SDL_WINDOWEVENT_MAXIMIZED; break;
      case WindowChange::FocusGained: event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
      case WindowChange::FocusLost: event.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
      case WindowChange::Close: event.window.event = SDL_WINDOWEVENT_CLOSE; break;
    }
    SDL_PushEvent(&event);
  }
}
