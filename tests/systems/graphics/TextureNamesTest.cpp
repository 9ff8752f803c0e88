// A texture's name comes from a space file, an atlas or a script, and it is
// read below content/: a name that leads out of it (a ".." folder, a path
// from the root) opens nothing, draws the fallback, and its one line is the
// same whether a file of that name exists outside or not. Names may go down
// into folders of content/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/debug/LogQuote.h"
#include "engine/debug/RepeatReport.h"
#include "engine/factory/Factory.h"
#include "support/PipeContentFile.h"
#include "systems/graphics/GraphicsEngineFixture.h"
#include "types/space/GameSpace.h"
#include "support/TextCount.h"

namespace Framework::Testing
{
  namespace
  {
    namespace fs = std::filesystem;

    std::size_t Occurrences(const std::string &text, const std::string &needle)
    {
      std::size_t count = 0;
      for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
      return count;
    }

    // The test's own content/ tree, and beside it, a picture outside.
    class TextureNames : public GraphicsScratchContentTest
    {
    protected:
      void SetUp() override
      {
        GraphicsScratchContentTest::SetUp();
        if (HasFatalFailure())
          return;
        fs::create_directories(m_root / "content/sub");
        fs::create_directories(m_root / "outside");
        // White.png is one pixel wide; the fallback is 64.
        fs::copy_file(m_previous / "content/White.png", m_root / "content/sub/Inner.png");
        fs::copy_file(m_previous / "content/White.png", m_root / "outside/secret.png");
        fs::copy_file(m_previous / "content/White.png", m_root / "outside/scripted.png");
      }

      // The width the texture of that name draws at: 1 for its own picture,
      // 64 for the fallback.
      float Width(const std::string &name) const { return m_graphics->GetTextureSize(m_graphics->LoadTexture(name)).x; }

      // The log line of a refused name, with the name taken out, so lines of
      // two names compare.
      static std::string Refusal(const std::string &log, const std::string &name)
      {
        const std::size_t at = log.find(LogQuote(name));
        if (at == std::string::npos)
          return std::string();
        const std::size_t begin = log.rfind('\n', at) + 1;
        const std::size_t end = log.find('\n', at);
        std::string line = log.substr(begin, end - begin);
        line.erase(line.find(LogQuote(name)), LogQuote(name).size());
        return line.substr(line.find(']'));
      }
    };

    TEST_F(TextureNames, ANameLeadingOutOfContentOpensNothingOnEveryRoute)
    {
      const std::string outside = (m_root / "outside/secret.png").string();
      const std::vector<std::string> refused = {"../outside/secret.png", "../outside/missing.png", outside,
                                                "sub/../../outside/secret.png", "..\\outside\\secret.png"};
      // A space file's sprites.
      std::string text = "Named\r\n";
      std::vector<std::string> names = refused;
      names.push_back("sub/Inner.png");
      for (std::size_t i = 0; i < names.size(); ++i)
        text += "GameObject\r\n{\r\n  name std::string \"Object" + std::to_string(i) +
                "\"\r\n  archetype std::string \"\"\r\n  Sprite\r\n  {\r\n    m_spriteName std::string \"" +
                names[i] + "\"\r\n  }\r\n}\r\n";
      std::ofstream(m_root / "Named.space", std::ios::binary) << text;
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      GameSpace *space = m_engine->m_factory.LoadSpaceFile((m_root / "Named.space").string());
      // A script's.
      Run("surface.GetTextureID('../outside/scripted.png')");
      const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      ASSERT_NE(space, nullptr) << log;

      for (const std::string &name : refused)
      {
        EXPECT_EQ(Width(name), 64.0f) << name << " is drawn from outside content/\n" << log;
        EXPECT_EQ(Occurrences(log, LogQuote(name)), 1u) << name << "\n" << log;
      }
      EXPECT_EQ(Width("../outside/scripted.png"), 64.0f) << log;
      EXPECT_EQ(Occurrences(log, "\"../outside/scripted.png\""), 1u) << log;
      // A folder of content/ is a name's own.
      EXPECT_EQ(Width("sub/Inner.png"), 1.0f) << log;
      // Whether a file lies outside is not to be read from the line.
      const std::string there = Refusal(log, "../outside/secret.png");
      ASSERT_FALSE(there.empty()) << log;
      EXPECT_EQ(there, Refusal(log, "../outside/missing.png")) << log;
      EXPECT_NE(there.find("can't be used as a content file name"), std::string::npos) << there;
      EXPECT_EQ(Occurrences(log, "cannot be loaded;"), 0u) << log;

      // A reload reads every picture again (those of the build's content
      // are missing here), and still opens nothing outside.
      testing::internal::CaptureStdout();
      m_graphics->ReloadTextures();
      const std::string reloaded = testing::internal::GetCapturedStdout();
      for (const std::string &name : refused)
      {
        EXPECT_EQ(Width(name), 64.0f) << name << "\n" << reloaded;
        EXPECT_EQ(Occurrences(reloaded, name), 0u) << name << "\n" << reloaded;
      }
      EXPECT_EQ(Width("sub/Inner.png"), 1.0f) << reloaded;
    }

    // A space file naming a refused texture on every object it holds writes
    // a few lines and the count of the rest, as any fault a file repeats,
    // and keeps nothing per name.
    TEST_F(TextureNames, AFileOfManyRefusedNamesIsHeldByItsCount)
    {
      const int objects = 2000;
      std::string text = "Refused\r\n";
      for (int i = 0; i < objects; ++i)
        text += "GameObject\r\n{\r\n  name std::string \"Object" + std::to_string(i) +
                "\"\r\n  archetype std::string \"\"\r\n  Sprite\r\n  {\r\n    m_spriteName std::string "
                "\"../outside/x" +
                std::to_string(i) + ".png\"\r\n  }\r\n}\r\n";
      std::ofstream(m_root / "Refused.space", std::ios::binary) << text;
      const std::size_t names = m_graphics->m_textures.size();
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      GameSpace *space = m_engine->m_factory.LoadSpaceFile((m_root / "Refused.space").string());
      const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      ASSERT_NE(space, nullptr) << log.substr(0, 3000);
      EXPECT_EQ(space->GetObjectPool().Count(), static_cast<std::size_t>(objects));

      const int shown = RepeatReport::s_defaultShown;
      EXPECT_EQ(TestSupport::CountOf(log, "\"../outside/x"), static_cast<std::size_t>(shown)) << log.substr(0, 3000);
      EXPECT_EQ(TestSupport::CountOf(log, "texture names that cannot be used: " + std::to_string(objects - shown) +
                               " more of these were not logged"),
                1u)
          << log.substr(0, 3000);
      EXPECT_LT(TestSupport::CountOf(log, "\n"), 20u) << log.substr(0, 3000);
      EXPECT_EQ(m_graphics->m_textures.size(), names);
      EXPECT_EQ(Width("../outside/x7.png"), 64.0f);
    }

    // A pipe named as a texture is refused at once and draws the fallback;
    // its read never waits for a writer (the pipe's watchdog would end the
    // wait after minutes, and the test fails then).
    TEST_F(TextureNames, APipeAsATextureIsRefusedWithoutWaiting)
    {
      TestSupport::PipeContentFile pipe((m_root / "content/Piped.png").string());
      ASSERT_TRUE(pipe.Made());
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      Run("surface.GetTextureID('Piped.png')");
      const bool waited = pipe.Done();
      const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      EXPECT_FALSE(waited) << "the texture's read waited for a writer\n" << log;
      EXPECT_EQ(Width("Piped.png"), 64.0f) << log;
      EXPECT_NE(log.find("is a folder or another non-file"), std::string::npos) << log;
    }
  }
}
