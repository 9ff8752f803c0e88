#pragma once

#include <cstdint>
#include <functional>

namespace Platform
{
  struct Size
  {
    int width = 0;
    int height = 0;
  };

  // The desktop's right and bottom edges (the primary display's size).
  Size GetDesktopSize();

  // The window procedure's view of what happened, translated from SDL's events.
  enum class EventKind
  {
    Size,        // client size changed; m_sizeKind tells restored (0), minimized (1) or maximized (2)
    Activate,    // m_activate: 0 deactivated, 1 activated, 2 activated by a click
    Destroy,     // the window was closed (or the process was asked to quit)
    Paint,
    KeyDown,     // m_key: Win32 virtual-key code; m_repeat set for auto-repeat
    KeyUp,
    MouseMove,   // m_x, m_y: client pixels
    MouseDown,   // m_button: 0 left, 1 right, 2 middle
    MouseUp,
    MouseWheel,  // m_wheel: notches, positive away from the user
    Text,        // m_text: UTF-8 text typed
  };

  struct Event
  {
    EventKind m_kind = EventKind::Paint;
    int m_width = 0;
    int m_height = 0;
    int m_sizeKind = 0;
    int m_activate = 0;
    int m_key = 0;
    bool m_repeat = false;
    bool m_alt = false;  // Alt was held: a system key, which the key handler does not take
    int m_x = 0;
    int m_y = 0;
    int m_button = 0;
    int m_wheel = 0;
    char m_text[32] = {};
  };

  // The program's one window on SDL2, created hidden with an OpenGL surface.
  class Window
  {
  public:
    Window() = default;
    ~Window();
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;

    // Creates the window for the given client size; false when SDL cannot.
    bool Create(const char *caption, int clientWidth, int clientHeight);
    void Destroy();

    bool IsCreated() const { return m_native != nullptr; }
    void *GetNative() const { return m_native; }  // the SDL_Window, for the gpu module
    uint32_t GetId() const { return m_id; }

    Size GetClientSize() const;
    bool IsVisible() const;
    bool IsMinimized() const;
    const char *GetCaption() const;

    void Show();
    void Minimize();
    void Restore();
    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;

  private:
    void *m_native = nullptr;
    uint32_t m_id = 0;
  };

  void ShowCursor(bool show);

  // Handler for translated events. Returns true when it consumed the event, so
  // later handlers do not see it (the tweak layer is offered events first).
  using EventHandler = std::function<bool(const Event &)>;

  // Pumps the queue: every pending SDL event is translated and offered to the
  // handlers in order (first = the tweak layer, then input, then the window
  // procedure) until one consumes it.
  void PumpEvents(const EventHandler *handlers, int count);

  // Pushes a synthetic event through SDL's own queue, so tests drive the real pump.
  void PushKeyEvent(int virtualKey, bool down, bool repeat = false);
  void PushMouseButtonEvent(int button, bool down, int x, int y);
  void PushTextEvent(const char *text);
  void PushMouseMotionEvent(int x, int y);
  void PushQuitEvent();
  // Whether a quit (SIGTERM, the window closed) waits in the queue. Takes in
  // what the system has sent but consumes nothing, so the pump still sees it;
  // long loads ask this, as no frame pumps the queue while they run.
  bool QuitRequested();
  // Pushes a window event for the given window: "minimized", "restored", "focus gained" or "focus lost"
  // arrive as SDL would deliver them.
  enum class WindowChange { Minimized, Restored, Maximized, FocusGained, FocusLost, Close };
  void PushWindowEvent(const Window &window, WindowChange change);

  // SDL_Init of video (and events), once; false with a logged reason on failure.
  bool InitVideo();
  const char *LastVideoError();
  void ShutdownVideo();

  // Maps an SDL scancode to a Win32 virtual-key code (0 when it has none).
  int ScancodeToVirtualKey(int scancode);
  int VirtualKeyToScancode(int virtualKey);
}
