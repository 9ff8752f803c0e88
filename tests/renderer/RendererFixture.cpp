/*
 * Gives each suite of renderer tests one window and one renderer to share, and lets its tests
 * check drawn pixels. The suite setup creates both, and SetUp puts the draw state back before each
 * test, so settings left by one do not reach the next. ReadBack copies the picture into m_pixels
 * with its size, and At reads from that copy, so it shows the frame of the last ReadBack.
 */
#include "RendererFixture.h"

#include <cstdlib>

namespace RendererTest
{
  std::unique_ptr<Platform::Window> RendererSuite::s_window;
  DirectVantor::RenderContext *RendererSuite::s_renderer = nullptr;
  int RendererSuite::s_font = -1;

  void RendererSuite::SetUpTestSuite()
  {
    ASSERT_TRUE(Platform::InitVideo());
    s_window = std::make_unique<Platform::Window>();
    ASSERT_TRUE(s_window->Create("renderer test", 1920, 1080));
    s_renderer = DirectVantor::CreateRenderContext();
    ASSERT_NE(s_renderer, nullptr);
    ASSERT_TRUE(s_renderer->Initialize(s_window->GetNative(), 1920.0f, 1080.0f));
    s_renderer->SetVSync(false);
    // The statics are shared by every suite built on this class, and Font() loads only while the
    // index is negative: a kept index would belong to an earlier suite's renderer.
    s_font = -1;
  }

  void RendererSuite::TearDownTestSuite()
  {
    // The renderer goes before the window whose native handle it was initialized with.
    delete s_renderer;
    s_renderer = nullptr;
    s_window.reset();
  }

  void RendererSuite::SetUp()
  {
    ASSERT_NE(s_renderer, nullptr);
    // Every test starts from the construction defaults of the draw state.
    DirectVantor::RenderContext &r = Renderer();
    r.SetLetterboxLock(false);
    if (r.GetViewport().width != 1920 || r.GetViewport().height != 1080)
      r.Resize(1920, 1080);
    r.SetPosition(0, 0, 0);
    r.SetObjectScale(64, 64);
    r.SetUV(0, 0, 1, 1);
    r.SetRotation(0);
    r.SetColor(1, 1, 1, 1);
    r.SetObjectOrigin(0, 0);
    r.SetSpriteFlip(false, false);
    r.ResetActiveCamera();
    r.SetActiveCamera(DirectVantor::Handle(DirectVantor::OT_CAMERA,
                                           reinterpret_cast<uintptr_t>(r.GetDefaultGameCamera())));
  }

  DirectVantor::Handle RendererSuite::Texture(const char *name)
  {
    DirectVantor::Handle handle;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(s_renderer->LoadTexture(handle, name)) << name;
    return handle;
  }

  int RendererSuite::Font()
  {
    // A failed load leaves the index negative, so the next call tries again.
    if (s_font < 0)
      s_font = s_renderer->LoadFont("Arial", "content/Fonts/Arial.spritefont");
    EXPECT_GE(s_font, 0) << "content/Fonts/Arial.spritefont is built by the fontbake tool";
    return s_font;
  }

  void RendererSuite::ScreenSprite(DirectVantor::Handle texture, float x, float y, float w, float h, float z)
  {
    s_renderer->SetPosition(x, y, z);
    s_renderer->SetObjectScale(w, h);
    s_renderer->DrawSprite(texture);
  }

  void RendererSuite::ReadBack() { ASSERT_TRUE(Renderer().ReadBackBuffer(m_pixels, m_width, m_height)); }

  Pixel RendererSuite::At(int x, int y) const
  {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
      return {-1, -1, -1, -1};
    // Rows are packed, four bytes a pixel: at width 1920, pixel (10, 2) starts at byte (2 * 1920 +
    // 10) * 4 = 15400.
    const uint8_t *p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  testing::AssertionResult Near(const Pixel &actual, const Pixel &expected, int tolerance)
  {
    // Alpha is not compared, and the limit is inclusive: with tolerance 3, 125 matches 128 but 124
    // does not.
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "pixel (" << actual.r << ", " << actual.g << ", " << actual.b
                                       << ") expected (" << expected.r << ", " << expected.g << ", " << expected.b
                                       << ")";
  }
}
