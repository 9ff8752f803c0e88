#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "renderer/RenderContext.h"
#include "systems/graphics/VantorGraphics.h"
#include "types/space/GameSpace.h"

using namespace Framework;

namespace
{
  std::vector<std::string> s_calls;

  void OnPreDraw() { s_calls.push_back("PreDraw" + std::to_string(GRAPHICS->GetRenderer()->GetCurrentLayer())); }
  void OnDraw() { s_calls.push_back("Draw" + std::to_string(GRAPHICS->GetRenderer()->GetCurrentLayer())); }
  void OnPostDraw() { s_calls.push_back("PostDraw" + std::to_string(GRAPHICS->GetRenderer()->GetCurrentLayer())); }

  // The engine with a real window, the graphics system and the content folder of the build.
  class Graphics : public testing::Test
  {
  protected:
    void SetUp() override
    {
      s_calls.clear();
      g_WindowActive = true;
      m_engine = new Engine();
      m_graphics = new VantorGraphics(nullptr);
      m_engine->AddSystem(m_graphics);
      m_engine->MakeWindow(nullptr, 1, false);
      m_engine->Initialize();
      ASSERT_NE(m_graphics->GetRenderer(), nullptr);
    }
    void TearDown() override
    {
      m_engine->Shutdown();
      delete m_engine;
    }

    // A space whose (handle-less) draw handlers record the layer they ran on.
    GameSpace *Recording(const char *name)
    {
      GameSpace *space = m_engine->CreateSpace(name);
      GameObject *owner = space->CreateEmptyObject();
      space->GetHooks().Connect("PreDraw", owner->m_self, BindFunction<&OnPreDraw>());
      space->GetHooks().Connect("Draw", owner->m_self, BindFunction<&OnDraw>());
      space->GetHooks().Connect("PostDraw", owner->m_self, BindFunction<&OnPostDraw>());
      return space;
    }

    Engine *m_engine = nullptr;
    VantorGraphics *m_graphics = nullptr;
  };
}

TEST_F(Graphics, LoadsTheContentFolder)
{
  EXPECT_EQ(GRAPHICS, m_graphics);
  EXPECT_TRUE(m_graphics->m_textures.count("White.png"));
  EXPECT_TRUE(m_graphics->m_textures.count("Default.png"));
  EXPECT_TRUE(m_graphics->m_textures.at("White.png").IsValid());
  ASSERT_TRUE(m_graphics->m_fonts.count("Arial"));
  // An unknown font draws with Arial.
  EXPECT_EQ(m_graphics->GetFontID("NoSuchFont"), m_graphics->m_fonts.at("Arial"));
  EXPECT_FALSE(m_graphics->GetAtlas("missing").IsValid());
  // A texture asked for by name is loaded once and cached.
  DirectVantor::Handle white = m_graphics->LoadTexture("White.png");
  EXPECT_EQ(white, m_graphics->m_textures.at("White.png"));
}

TEST_F(Graphics, StartedVisibleSpacesDrawByLayer)
{
  GameSpace *shown = Recording("shown");
  GameSpace *hidden = Recording("hidden");
  hidden->m_hidden = true;
  shown->m_started = hidden->m_started = true;
  GameSpace *fresh = Recording("fresh");  // not started: draws nothing yet
  (void)fresh;
  m_graphics->Update(0.0167f);
  EXPECT_EQ(s_calls, (std::vector<std::string>{"PreDraw0", "Draw1", "PostDraw2"}));
}

TEST_F(Graphics, EngineStartShowsTheWindow)
{
  Platform::Window *window = m_engine->m_window->GetHandle();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->IsVisible());
  Message started(MSG_ENGINE_STARTED);
  m_engine->SystemMessage(&started);
  EXPECT_TRUE(window->IsVisible());
  m_graphics->Update(0.0167f);
}

TEST_F(Graphics, ResizeKeepsTheLetterboxedPicture)
{
  ResizeMessage resize(1600, 1200);
  m_engine->SystemMessage(&resize);
  EXPECT_EQ(m_graphics->m_windowWidth, 1600);
  EXPECT_EQ(m_graphics->GetRenderer()->GetViewport().width, 1600);
  EXPECT_EQ(m_graphics->GetRenderer()->GetViewport().height, 900);
  // A minimized window reports zero: nothing changes, nothing breaks.
  ResizeMessage minimized(0, 0);
  m_engine->SystemMessage(&minimized);
  m_graphics->Update(0.0167f);
  EXPECT_EQ(m_graphics->GetRenderer()->GetViewport().width, 1600);
}
