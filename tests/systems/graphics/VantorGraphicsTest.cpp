#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "renderer/RenderContext.h"
#include "systems/graphics/Surface.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/input/InputManager.h"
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

// A content folder without the fallback textures or fonts says so, one
// line each; an unknown font is reported once however often it is asked for.
TEST_F(Graphics, MissingFallbacksAndFontsAreReportedOnce)
{
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorvik_nocontent_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(m_graphics->LoadAssets(folder.string()));
  std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  for (const char *text : {"Default.png is missing or not a file", "White.png is missing or not a file",
                           "the font folder"})
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;

  // Fonts that are there but none loads.
  std::filesystem::create_directories(folder / "Fonts");
  {
    std::ofstream broken(folder / "Fonts" / "Broken.spritefont", std::ios::binary);
    broken << "not a font";
  }
  auto fonts = m_graphics->m_fonts;
  m_graphics->m_fonts.clear();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  m_graphics->LoadAssets(folder.string());
  log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("no font in"), std::string::npos) << log;
  EXPECT_FALSE(m_graphics->m_fonts.count("Broken"));
  m_graphics->m_fonts = fonts;
  std::filesystem::remove_all(folder);

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(m_graphics->GetFontID("NoSuchFont"), m_graphics->m_fonts.at("Arial"));
  log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  size_t first = log.find("font NoSuchFont is not loaded");
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("font NoSuchFont is not loaded", first + 1), std::string::npos) << log;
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
  // The id alone, without a size record behind it, is not read as one.
  ResizeMessage restored(1600, 1200);
  m_engine->SystemMessage(&restored);
  Message bare(MSG_WINDOW_RESIZED);
  m_engine->SystemMessage(&bare);
  EXPECT_EQ(m_graphics->m_windowWidth, 1600);
  EXPECT_EQ(m_graphics->m_windowHeight, 1200);
  EXPECT_EQ(m_graphics->GetRenderer()->GetViewport().width, 1600);
}

// Losing the window always drops to windowed; getting it back returns to full
// screen only when full screen was asked for.
TEST_F(Graphics, FocusFollowsTheFullScreenFlag)
{
  DirectVantor::RenderContext *renderer = m_graphics->GetRenderer();
  struct Case
  {
    bool wanted;
    int message;
    bool fullscreen;
  };
  const Case cases[] = {
    {true, MSG_ENGINE_STARTED, true},  {true, MSG_WINDOW_DEACTIVATED, false},  {true, MSG_WINDOW_ACTIVATED, true},
    {false, MSG_WINDOW_ACTIVATED, false}, {false, MSG_ENGINE_STARTED, false}, {true, MSG_WINDOW_DEACTIVATED, false},
  };
  for (const Case &c : cases)
  {
    Surface::State().m_fullScreen = c.wanted;
    Message message(c.message);
    m_engine->SystemMessage(&message);
    EXPECT_EQ(renderer->IsFullscreen(), c.fullscreen) << "flag " << c.wanted << ", message " << c.message;
  }
  Surface::State().m_fullScreen = true;
  m_graphics->Update(0.0167f);
}

// The wrappers go to the renderer: the draw state, and cameras only when they
// are the renderer's own.
TEST_F(Graphics, WrappersReachTheRenderer)
{
  DirectVantor::RenderContext *renderer = m_graphics->GetRenderer();
  m_graphics->SetPosition(1.0f, 2.0f, 0.5f);
  m_graphics->SetObjectScale(3.0f, 4.0f);
  EXPECT_EQ(renderer->GetPosition().z, 0.5f);
  EXPECT_EQ(renderer->GetObjectScale().y, 4.0f);
  m_graphics->SetCamState(0);
  EXPECT_TRUE(renderer->IsWorld());
  m_graphics->SetCamState(2);
  EXPECT_FALSE(renderer->IsWorld());

  unsigned white = m_graphics->GetTextureID("White.png");
  EXPECT_EQ(white, m_graphics->m_textures.at("White.png").value);
  EXPECT_EQ(m_graphics->GetTextureSize(m_graphics->m_textures.at("White.png")).x, 1.0f);
  EXPECT_EQ(m_graphics->GetDevice(), renderer->GetDevice());

  DirectVantor::Handle camera = renderer->CreateCamera();
  EXPECT_NE(m_graphics->GetCamera(camera), nullptr);
  m_graphics->SetActiveCamera(camera);
  EXPECT_EQ(renderer->GetActiveCamera(), camera);
  m_graphics->ResetActiveCamera();
  EXPECT_EQ(m_graphics->GetCamera(renderer->GetActiveCamera()), renderer->GetFallbackGameCamera());
  // An address that is no camera of ours is never handed out.
  EXPECT_EQ(m_graphics->GetCamera(DirectVantor::Handle(DirectVantor::OT_CAMERA, camera.value + 8)), nullptr);
  EXPECT_EQ(m_graphics->GetCamera(DirectVantor::Handle::Invalid()), nullptr);

  // Sprites and strings are counted for the frame, and the count starts again with it.
  m_graphics->DrawSprite(m_graphics->m_textures.at("White.png"));
  m_graphics->DrawString("hi", m_graphics->GetFontID("Arial"), 20.0f);
  EXPECT_EQ(m_graphics->m_spritesDrawn, 1);
  EXPECT_EQ(m_graphics->m_stringsDrawn, 1);
  m_graphics->Update(0.0167f);
  EXPECT_EQ(m_graphics->m_spritesDrawn, 0);
  EXPECT_EQ(m_graphics->m_stringsDrawn, 0);
}

// Ctrl held with the key left of 1 pressed reads every texture file again; the
// key alone does not.
TEST_F(Graphics, CtrlAndTheKeyLeftOfOneReloadTheTextures)
{
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("quorvik_reload_" + std::to_string(::getpid()) + ".png");
  fs::remove(file);
  // Texture names never lead out of content/: the scratch file is put in the
  // texture table by its path, as a name loaded from content/ would be.
  DirectVantor::Handle texture;
  m_graphics->GetRenderer()->LoadTextureFile(texture, file.string());
  m_graphics->m_textures["quorvik_reload.png"] = texture;
  ASSERT_TRUE(texture.IsValid());
  EXPECT_EQ(m_graphics->GetTextureSize(texture).x, 64.0f);  // missing: the fallback is drawn
  fs::copy_file("content/White.png", file);

  auto input = std::make_unique<InputManager>();
  struct Frame
  {
    bool ctrlBefore, ctrlNow, keyBefore, keyNow;
    float width;
  };
  const Frame frames[] = {
    {false, false, false, true, 64.0f},  // the key alone
    {false, true, false, true, 64.0f},   // Ctrl only just went down
    {true, true, true, true, 64.0f},     // both held: the key was not pressed this frame
    {true, true, false, true, 1.0f},     // Ctrl held, key pressed: the file is read again
  };
  for (const Frame &f : frames)
  {
    input->m_keysPrevious[0x11] = f.ctrlBefore;
    input->m_keysCurrent[0x11] = f.ctrlNow;
    input->m_keysPrevious[192] = f.keyBefore;
    input->m_keysCurrent[192] = f.keyNow;
    m_graphics->Update(0.0167f);
    EXPECT_EQ(m_graphics->GetTextureSize(texture).x, f.width)
      << f.ctrlBefore << f.ctrlNow << f.keyBefore << f.keyNow;
  }
  input.reset();
  fs::remove(file);
}

// Before the renderer exists the window's messages change nothing.
TEST(GraphicsWithoutRenderer, IgnoresWindowMessages)
{
  VantorGraphics graphics(nullptr);
  ResizeMessage resize(1600, 1200);
  graphics.ReceiveMessage(&resize);
  Message deactivated(MSG_WINDOW_DEACTIVATED), activated(MSG_WINDOW_ACTIVATED);
  graphics.ReceiveMessage(&deactivated);
  graphics.ReceiveMessage(&activated);
  graphics.Update(0.0167f);
  EXPECT_EQ(graphics.m_windowWidth, 0);
  EXPECT_EQ(graphics.GetRenderer(), nullptr);
  EXPECT_EQ(graphics.GetCamera(DirectVantor::Handle::Invalid()), nullptr);
  EXPECT_EQ(GRAPHICS, &graphics);
}
