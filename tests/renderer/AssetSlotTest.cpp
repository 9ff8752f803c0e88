#include "renderer/RendererFixture.h"

#include "engine/debug/RepeatReport.h"
#include "engine/debug/RepeatedLines.h"
#include "platform/gpu/GpuDevice.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace RendererTest;
using DirectVantor::Handle;
using DirectVantor::RenderContext;

namespace
{
  class AssetSlots : public RendererSuite
  {
  protected:
    // A file in a temporary folder, named as the renderer names its content.
    std::string ContentName(const std::string &file, const std::string *text)
    {
      namespace fs = std::filesystem;
      fs::path folder = fs::path(::testing::TempDir()) / ("asset-slots-" + std::to_string(getpid()));
      fs::create_directories(folder);
      fs::path path = folder / file;
      if (text)
        std::ofstream(path, std::ios::binary) << *text;
      else
        fs::create_directories(path);
      return fs::relative(path, fs::current_path() / "content").string();
    }
  };

  TEST_F(AssetSlots, AResizeStormKeepsOneLayerTarget)
  {
    Renderer().Resize(1920, 1080);
    const Handle layer = Renderer().GetLayerTarget();
    ASSERT_TRUE(layer.IsValid());
    for (int i = 0; i < 40; ++i)
      Renderer().Resize(800 + 20 * i, 600 + 10 * i);
    EXPECT_EQ(Renderer().GetLayerTarget(), layer);
    Handle next;
    ASSERT_TRUE(Renderer().CreateRenderTarget(next, Platform::Format::R8G8B8A8_UNorm, 4, 4, false));
    EXPECT_EQ(next.value, layer.value + 1) << "each resize left a render target behind";
    Renderer().Resize(1920, 1080);
    EXPECT_EQ(Renderer().GetLayerTarget(), layer);
    // The layer target is still drawn through.
    const Handle white = Texture("White.png");
    Frame(1, 3, true, [&](RenderContext &r) {
      r.SetCurrentLayer(1);
      ScreenSprite(white, 0, 0, 1920, 1080);
    });
    ReadBack();
    EXPECT_EQ(At(960, 540).r, 255);
  }

  TEST_F(AssetSlots, FailedAtlasesKeepTheirSlotsAndOtherHandlesNameNoAtlas)
  {
    const std::string good = "sheet.png\n(any line)\nentity: robot\nsequence: idle\nframe size: 8, 8\n{\n  f {\n    min: 0, 0\n"
                             "    max: 1, 1\n  }\n}\n";
    const std::string malformed = "sheet.png\nx\nsequence: run\n{\n}\n";
    const std::string names[] = {ContentName("first.atlas", &good), ContentName("malformed.atlas", &malformed),
                                 ContentName("folder.atlas", nullptr), "no/such/file.atlas",
                                 ContentName("last.atlas", &good)};
    const bool loads[] = {true, false, false, false, true};
    Handle handles[5];
    for (int i = 0; i < 5; ++i)
    {
      EXPECT_EQ(Renderer().LoadAtlas(handles[i], names[i]), loads[i]) << names[i];
      ASSERT_TRUE(handles[i].IsValid()) << names[i];
      if (i > 0)
      {
        EXPECT_EQ(handles[i].value, handles[i - 1].value + 1) << names[i];
      }
      const DirectVantor::Atlas *atlas = Renderer().GetAtlas(handles[i]);
      ASSERT_NE(atlas, nullptr) << names[i];
      EXPECT_EQ(atlas->entities.count("robot"), loads[i] ? 1u : 0u) << names[i];
    }
    EXPECT_EQ(Renderer().GetAtlas(Handle::Invalid()), nullptr);
    EXPECT_EQ(Renderer().GetAtlas(Texture("White.png")), nullptr);
    EXPECT_EQ(Renderer().GetAtlas(Handle(DirectVantor::OT_ATLAS, handles[4].value + 1)), nullptr);
    EXPECT_EQ(Renderer().GetAtlasEntity(handles[2], "robot"), nullptr);
  }

  TEST_F(AssetSlots, AFontThatFailsAnswersTheFallbackFont)
  {
    const int arial = Font();
    const std::string folder = ContentName("folder.spritefont", nullptr);
    const std::string garbage = "not a font";
    const std::string paths[] = {"content/" + folder, "content/" + ContentName("garbage.spritefont", &garbage),
                                 "content/Fonts/NoSuchFont.spritefont"};
    for (const std::string &path : paths)
    {
      const int count = Renderer().GetFontCount();
      const int id = Renderer().LoadFont("x", path);
      EXPECT_EQ(id, RenderContext::kFallbackFont) << path;
      EXPECT_EQ(Renderer().GetFontCount(), count) << path;
      EXPECT_NE(Renderer().GetFont(id), nullptr) << path;
    }
    EXPECT_EQ(arial, RenderContext::kFallbackFont);
  }

  TEST_F(AssetSlots, GpuWarningsAreLoggedAsWarnings)
  {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Platform::GpuWarn("gpu: cannot turn vertical sync off: %s", "test");
    std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find("cannot turn vertical sync off: test"), std::string::npos) << log;
  }

  // A failure the device meets on every frame (a texture it cannot make,
  // asked for again and again) is written the first few times and then
  // counted, each message apart.
  TEST_F(AssetSlots, GpuFailuresThatRecurGoThroughTheCount)
  {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    {
      Framework::RepeatedLines count;
      for (int frame = 0; frame < 300; ++frame)
      {
        Platform::GpuReport("gpu: cannot make a %ux%u texture", 20000u, 1u);
        if (frame == 150)
          Platform::GpuReport("gpu: cannot make a %ux%u texture", 1u, 20000u);
        count.EndFrame();
      }
    }
    std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    std::size_t lines = 0, wide = 0, tall = 0;
    for (std::size_t at = 0; (at = log.find('\n', at)) != std::string::npos; ++at)
      ++lines;
    for (std::size_t at = 0; (at = log.find("20000x1 texture\n", at)) != std::string::npos; ++at)
      ++wide;
    for (std::size_t at = 0; (at = log.find("1x20000 texture\n", at)) != std::string::npos; ++at)
      ++tall;
    EXPECT_EQ(wide, static_cast<std::size_t>(Framework::RepeatReport::s_defaultShown)) << log;
    EXPECT_EQ(tall, 1u) << log;
    EXPECT_LE(lines, static_cast<std::size_t>(Framework::RepeatReport::s_defaultShown) + 4u) << log;
    EXPECT_NE(log.find("more of these were not logged"), std::string::npos) << log;
  }
}
