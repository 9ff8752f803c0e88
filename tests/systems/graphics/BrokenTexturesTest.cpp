// A texture file that is there and cannot be used (cut short, not a
// picture, a folder, too large) costs one read and decode and one report
// until the file changes: a level naming it on every sprite, or a script
// asking for it every frame, draws the fallback for the price of a look at
// the file. A file the designer saves again loads on its next request.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/debug/ContentFile.h"
#include "engine/factory/Factory.h"
#include "platform/toolkit/TextureLoader.h"
#include "systems/graphics/GraphicsEngineFixture.h"
#include "types/space/GameSpace.h"
#include "support/TextCount.h"

namespace Framework::Testing
{
  namespace
  {
    namespace fs = std::filesystem;

    std::vector<char> FileBytes(const fs::path &path)
    {
      std::ifstream in(path, std::ios::binary);
      return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void WriteBytes(const fs::path &path, const std::vector<char> &bytes)
    {
      std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The test's own content/ tree, for the broken files.
    class BrokenTextures : public GraphicsScratchContentTest
    {
    protected:
      void SetUp() override
      {
        GraphicsScratchContentTest::SetUp();
        if (HasFatalFailure())
          return;
        m_picture = FileBytes(m_previous / "content/Default.png");
        m_white = FileBytes(m_previous / "content/White.png");
        ASSERT_GT(m_picture.size(), 64u);
      }

      fs::path Content(const std::string &name) const { return m_root / "content" / name; }

      // Plants a broken file of the kind under the name.
      void Plant(const std::string &kind, const std::string &name) const
      {
        const fs::path path = Content(name);
        if (kind == "truncated")
          WriteBytes(path, std::vector<char>(m_picture.begin(), m_picture.begin() + m_picture.size() / 2));
        else if (kind == "noise")
        {
          std::vector<char> bytes(4096);
          unsigned state = 12345;
          for (char &byte : bytes)
            byte = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
          WriteBytes(path, bytes);
        }
        else if (kind == "folder")
          fs::create_directories(path);
        else if (kind == "too large")
        {
          WriteBytes(path, m_picture);
          fs::resize_file(path, CONTENT_FILE_LIMIT + 1);
        }
      }

      // Saved again by the designer, whole: another file of another size.
      void Fix(const std::string &name) const
      {
        const fs::path path = Content(name);
        fs::remove_all(path);
        WriteBytes(path.string() + ".new", m_white);
        fs::rename(path.string() + ".new", path);
      }

      float Width(const std::string &name) const { return m_graphics->GetTextureSize(m_graphics->LoadTexture(name)).x; }

      std::vector<char> m_picture;
      std::vector<char> m_white;
    };

    const char *const kKinds[] = {"truncated", "noise", "folder", "too large"};

    TEST_F(BrokenTextures, AreReadDecodedAndReportedOnceWhateverTheRoute)
    {
      for (const char *kind : kKinds)
      {
        SCOPED_TRACE(kind);
        const std::string name = std::string("Broken ") + kind + ".png";
        Plant(kind, name);
        const std::size_t records = m_graphics->m_textures.size();

        // Asked for by the graphics system, by a script every frame, and by
        // every sprite of a file.
        const int requests = 200;
        const std::uint64_t decodedBefore = Platform::ImagesDecoded();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        for (int i = 0; i < requests; ++i)
          EXPECT_EQ(m_graphics->LoadTexture(name), m_graphics->FallbackTexture());
        Run("for i = 1, " + std::to_string(requests) + " do assert(surface.GetTextureID('" + name + "') == " +
            std::to_string(m_graphics->FallbackTexture().value) + ") end");
        std::string text = "Sprites\r\n";
        for (int i = 0; i < requests; ++i)
          text += "GameObject\r\n{\r\n  name std::string \"Object" + std::to_string(i) +
                  "\"\r\n  archetype std::string \"\"\r\n  Sprite\r\n  {\r\n    m_spriteName std::string \"" + name +
                  "\"\r\n  }\r\n}\r\n";
        std::ofstream(m_root / "Sprites.space", std::ios::binary) << text;
        GameSpace *space = m_engine->m_factory.LoadSpaceFile((m_root / "Sprites.space").string());
        const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        ASSERT_NE(space, nullptr) << log.substr(0, 3000);
        const std::uint64_t decoded = Platform::ImagesDecoded() - decodedBefore;

        const bool read = std::string(kind) == "truncated" || std::string(kind) == "noise";
        EXPECT_EQ(decoded, read ? 1u : 0u) << log.substr(0, 3000);
        // Its reason (the reader's or the decoder's line) and the warning,
        // each once.
        EXPECT_EQ(TestSupport::CountOf(log, "cannot be loaded;"), 1u) << log.substr(0, 3000);
        EXPECT_EQ(TestSupport::CountOf(log, "[ERROR]"), 1u) << log.substr(0, 3000);
        EXPECT_LE(TestSupport::CountOf(log, "\n"), 4u) << log.substr(0, 3000);
        EXPECT_EQ(m_graphics->m_textures.size(), records) << "a broken file keeps a texture record";
        EXPECT_EQ(m_graphics->FailedTexturesKept(), 1u);

        // Saved again whole, it loads on its next request.
        Fix(name);
        EXPECT_EQ(Width(name), 1.0f);
        EXPECT_EQ(m_graphics->FailedTexturesKept(), 0u);
        m_engine->RemoveSpace(space);
        m_engine->RemoveQueuedSpaces();
      }
    }

    // The reload key tries every broken file again, and a name whose file
    // does not exist yet loads once it appears.
    TEST_F(BrokenTextures, TheReloadKeyAndANewFileAreTriedAgain)
    {
      Plant("truncated", "Cut.png");
      testing::internal::CaptureStdout();
      EXPECT_EQ(Width("Cut.png"), 64.0f);
      std::uint64_t before = Platform::ImagesDecoded();
      EXPECT_EQ(Width("Cut.png"), 64.0f);
      EXPECT_EQ(Platform::ImagesDecoded(), before) << "asked again, the same broken file is decoded again";
      m_graphics->ReloadTextures();
      EXPECT_EQ(Width("Cut.png"), 64.0f);
      EXPECT_GT(Platform::ImagesDecoded(), before) << "the reload key does not try a broken file again";

      EXPECT_EQ(Width("Later.png"), 64.0f);
      WriteBytes(Content("Later.png"), m_white);
      EXPECT_EQ(Width("Later.png"), 1.0f);
      // Removed, a broken file is a missing one, and it loads when it comes back.
      fs::remove(Content("Cut.png"));
      EXPECT_EQ(Width("Cut.png"), 64.0f);
      WriteBytes(Content("Cut.png"), m_white);
      EXPECT_EQ(Width("Cut.png"), 1.0f);
      testing::internal::GetCapturedStdout();
    }

    // What is remembered of failures is bounded: a name of no file keeps
    // nothing, and past the limit the oldest broken file is forgotten.
    TEST_F(BrokenTextures, WhatIsRememberedIsBounded)
    {
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      for (int i = 0; i < 20000; ++i)
        m_graphics->LoadTexture("missing_" + std::to_string(i) + ".png");
      EXPECT_EQ(m_graphics->FailedTexturesKept(), 0u);
      const std::size_t many = TextureFailures::s_kept + 40;
      for (std::size_t i = 0; i < many; ++i)
      {
        const std::string name = "Noise" + std::to_string(i) + ".png";
        Plant("noise", name);
        m_graphics->LoadTexture(name);
      }
      EXPECT_EQ(m_graphics->FailedTexturesKept(), TextureFailures::s_kept);
      // The newest are still known; the oldest are read again.
      std::uint64_t before = Platform::ImagesDecoded();
      m_graphics->LoadTexture("Noise" + std::to_string(many - 1) + ".png");
      EXPECT_EQ(Platform::ImagesDecoded(), before);
      m_graphics->LoadTexture("Noise0.png");
      EXPECT_EQ(Platform::ImagesDecoded(), before + 1);
      // Every line went through the count.
      const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      EXPECT_LT(TestSupport::CountOf(log, "\n"), 30u) << log.substr(0, 3000);
    }
  }
}
