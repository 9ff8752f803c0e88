#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/RecordingSystem.h"
#include "platform/window/Window.h"

using namespace Framework;

TEST(Window32, ClientSizeRules)
{
  struct Case
  {
    Platform::Size desktop;
    bool fullscreen;
    Platform::Size client;
  };
  const Case cases[] = {
    {{1920, 1080}, true, {1920, 1080}},  // full screen takes the desktop
    {{2560, 1440}, true, {2560, 1440}},
    {{1920, 1080}, false, {1600, 900}},  // fits: stays
    {{1280, 720}, false, {1230, 570}},   // both too large: each shrinks
    {{1600, 800}, false, {1600, 650}},   // only the height is too large
    {{1599, 900}, false, {1549, 900}},
  };
  for (const Case &c : cases)
  {
    Platform::Size size = Window32::ComputeClientSize(c.desktop, c.fullscreen);
    EXPECT_EQ(size.width, c.client.width) << c.desktop.width << "x" << c.desktop.height;
    EXPECT_EQ(size.height, c.client.height) << c.desktop.width << "x" << c.desktop.height;
  }
}

namespace
{
  // An engine with a real window on the test display and one system that records messages.
  class WindowProcedure : public testing::Test
  {
  protected:
    void SetUp() override
    {
      g_WindowActive = true;
      m_engine = new Engine();
      m_system = new Testing::RecordingSystem("Sink", m_journal);
      m_engine->AddSystem(m_system);
      m_engine->MakeWindow(nullptr, 1, false);
      ASSERT_NE(m_engine->m_window->GetHandle(), nullptr) << Platform::LastVideoError();
      m_engine->m_window->PumpMessages();  // whatever creating the window queued
      m_journal.clear();
    }
    void TearDown() override
    {
      delete m_engine;
      g_WindowActive = true;
    }

    // The messages the procedure broadcast for one window change.
    std::vector<std::string> Deliver(Platform::WindowChange change)
    {
      m_journal.clear();
      Platform::PushWindowEvent(*m_engine->m_window->GetHandle(), change);
      m_engine->m_window->PumpMessages();
      std::vector<std::string> messages;
      for (const std::string &entry : m_journal)
        if (entry.find(".message") != std::string::npos)
          messages.push_back(entry.substr(entry.find('.') + 1));
      return messages;
    }

    Engine *m_engine = nullptr;
    Testing::RecordingSystem *m_system = nullptr;
    std::vector<std::string> m_journal;
  };

  using Messages = std::vector<std::string>;
}

TEST_F(WindowProcedure, CreatedHiddenWithItsCaptionAndSize)
{
  Platform::Window *window = m_engine->m_window->GetHandle();
  EXPECT_FALSE(window->IsVisible());
  EXPECT_STREQ(window->GetCaption(), "Quorvik");
  EXPECT_EQ(m_engine->m_window->m_width, 1600);
  EXPECT_EQ(m_engine->m_window->m_height, 900);
  Platform::Size client = window->GetClientSize();
  EXPECT_EQ(client.width, 1600);
  EXPECT_EQ(client.height, 900);
}

// The editor's window carries the game's caption; how to open a level is
// shown on the editor's own bar.
TEST_F(WindowProcedure, TheEditorsWindowHasTheGamesCaption)
{
  g_EditorMode = true;
  Window32 window;
  window.Create(false);
  g_EditorMode = false;
  ASSERT_TRUE(window.m_handle.IsCreated());
  EXPECT_STREQ(window.m_handle.GetCaption(), "Quorvik");
}

TEST_F(WindowProcedure, FullScreenTakesTheDesktop)
{
  Window32 window;
  window.Create(true);
  Platform::Size desktop = Platform::GetDesktopSize();
  EXPECT_EQ(desktop.width, 1920);
  EXPECT_EQ(desktop.height, 1080);
  EXPECT_EQ(window.m_width, 1920);
  EXPECT_EQ(window.m_height, 1080);
  ASSERT_NE(window.GetHandle(), nullptr);
  EXPECT_FALSE(window.GetHandle()->IsVisible());
}

TEST_F(WindowProcedure, MinimizeAndRestoreBroadcastResizeFirst)
{
  EXPECT_EQ(Deliver(Platform::WindowChange::Minimized), (Messages{"message5", "message6"}));
  EXPECT_FALSE(g_WindowActive);
  EXPECT_EQ(Deliver(Platform::WindowChange::Restored), (Messages{"message5", "message7"}));
  EXPECT_TRUE(g_WindowActive);
  EXPECT_EQ(Deliver(Platform::WindowChange::Maximized), (Messages{"message5"}));
  EXPECT_TRUE(g_WindowActive);
}

TEST_F(WindowProcedure, FocusPausesAndResumesTheGame)
{
  EXPECT_EQ(Deliver(Platform::WindowChange::FocusLost), (Messages{"message6"}));
  EXPECT_FALSE(g_WindowActive);
  EXPECT_EQ(Deliver(Platform::WindowChange::FocusGained), (Messages{"message7"}));
  EXPECT_TRUE(g_WindowActive);
}

TEST_F(WindowProcedure, TheEditorIgnoresSwitchingApplications)
{
  m_engine->m_editing = true;
  EXPECT_EQ(Deliver(Platform::WindowChange::FocusLost), Messages{});
  EXPECT_TRUE(g_WindowActive);
  EXPECT_EQ(Deliver(Platform::WindowChange::FocusGained), Messages{});
  EXPECT_TRUE(g_WindowActive);
}

TEST_F(WindowProcedure, FocusGainedAlwaysWakesAMinimizedGame)
{
  // In the editor a minimize whose restore never comes must not freeze the game.
  m_engine->m_editing = true;
  Deliver(Platform::WindowChange::Minimized);
  ASSERT_FALSE(g_WindowActive);
  EXPECT_EQ(Deliver(Platform::WindowChange::FocusGained), (Messages{"message7"}));
  EXPECT_TRUE(g_WindowActive);
}

TEST_F(WindowProcedure, InputWakesAGameWhoseMinimizeNeverHappened)
{
  // Without a window manager a deactivated game stays on screen; using it wakes it.
  Deliver(Platform::WindowChange::FocusLost);
  ASSERT_FALSE(g_WindowActive);
  m_journal.clear();
  Platform::PushKeyEvent(0x41, true);
  m_engine->m_window->PumpMessages();
  EXPECT_TRUE(g_WindowActive);
  EXPECT_NE(std::find(m_journal.begin(), m_journal.end(), "Sink.message7"), m_journal.end());
}

TEST_F(WindowProcedure, ClosingTheWindowQuitsAfterTheFrame)
{
  EXPECT_TRUE(m_engine->IsRunning());
  Deliver(Platform::WindowChange::Close);
  EXPECT_FALSE(m_engine->IsRunning());
}

TEST_F(WindowProcedure, AQuitEventEndsTheEngineToo)
{
  Platform::PushQuitEvent();
  m_engine->Update();  // no input system yet: the engine pumps
  EXPECT_FALSE(m_engine->IsRunning());
  EXPECT_NE(std::find(m_journal.begin(), m_journal.end(), "Sink.update"), m_journal.end());
}

// SDL keeps a window's events queued after the window is gone (showing one or
// making it full screen queues some at once): the next window's procedure
// must not take them as its own, or a test's window (or a program's second
// one) starts at the size, focus or closed state of the one before.
TEST_F(WindowProcedure, EventsOfAWindowDestroyedBeforeTheyWereReadReachNobody)
{
  struct Case
  {
    const char *what;
    void (*queue)(Platform::Window &window);
  };
  const Case cases[] = {
    {"shown and made full screen",
     [](Platform::Window &window) {
       window.Show();
       window.SetFullscreen(true);
     }},
    {"restored", [](Platform::Window &window) { Platform::PushWindowEvent(window, Platform::WindowChange::Restored); }},
    {"minimized",
     [](Platform::Window &window) { Platform::PushWindowEvent(window, Platform::WindowChange::Minimized); }},
    {"focus lost",
     [](Platform::Window &window) { Platform::PushWindowEvent(window, Platform::WindowChange::FocusLost); }},
    {"closed", [](Platform::Window &window) { Platform::PushWindowEvent(window, Platform::WindowChange::Close); }},
  };
  for (const Case &c : cases)
  {
    {
      Window32 earlier;
      earlier.Create(false);
      ASSERT_NE(earlier.GetHandle(), nullptr) << Platform::LastVideoError();
      c.queue(*earlier.GetHandle());
    }
    m_journal.clear();
    m_engine->m_window->PumpMessages();
    EXPECT_EQ(std::count_if(m_journal.begin(), m_journal.end(),
                            [](const std::string &entry) { return entry.find(".message") != std::string::npos; }),
              0)
      << c.what;
    EXPECT_TRUE(g_WindowActive) << c.what;
    EXPECT_TRUE(m_engine->IsRunning()) << c.what;
  }
  // The living window's own events still arrive.
  EXPECT_EQ(Deliver(Platform::WindowChange::Maximized), (Messages{"message5"}));
}
