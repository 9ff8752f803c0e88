// A texture file that is there and cannot be used (cut short, not a
// picture, a folder, too large) costs one read and decode and one report
// until the file changes: a level naming it on every sprite, or a script
// asking for it every frame, draws the fallback for the price of a look at
// the file. Every broken file is named by its path, and every file read
// whose objects name one says so. A file the designer mends in any way
// loads on its next request.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/debug/ContentFile.h"
#include "engine/debug/RepeatReport.h"
#include "engine/factory/Factory.h"
#include "modules/serializer/Serializer.h"
#include "platform/file/FileIdentity.h"
#include "platform/toolkit/TextureLoader.h"
#include "systems/graphics/GraphicsEngineFixture.h"
#include "systems/graphics/TextureFailures.h"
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

    // The lines of the log that hold `what`.
    std::size_t LinesWith(const std::string &log, const std::string &what)
    {
      std::size_t lines = 0;
      std::size_t start = 0;
      while (start < log.size())
      {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos)
          end = log.size();
        if (log.substr(start, end - start).find(what) != std::string::npos)
          ++lines;
        start = end + 1;
      }
      return lines;
    }

    // A space file of `sprites` objects, each drawing one of `names` in turn.
    std::string SpriteSpace(const std::vector<std::string> &names, int sprites)
    {
      std::string text = "Sprites\r\n";
      for (int i = 0; i < sprites; ++i)
        text += "GameObject\r\n{\r\n  name std::string \"Object" + std::to_string(i) +
                "\"\r\n  archetype std::string \"\"\r\n  Sprite\r\n  {\r\n    m_spriteName std::string \"" +
                names[static_cast<std::size_t>(i) % names.size()] + "\"\r\n  }\r\n}\r\n";
      return text;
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
        ASSERT_LT(m_white.size(), m_picture.size() / 2);
      }

      fs::path Content(const std::string &name) const { return m_root / "content" / name; }

      // Plants a broken file of the kind under the name, in place of
      // whatever was there.
      void Plant(const std::string &kind, const std::string &name) const
      {
        const fs::path path = Content(name);
        fs::remove_all(path);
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
        else if (kind == "too wide")
        {
          // A good picture one pixel wider than the graphics device makes:
          // it fails the same way at every try, as long as the file is so.
          const std::uint32_t width = m_graphics->GetDevice()->MaxTextureSize() + 1;
          std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * 4, 255);
          ASSERT_TRUE(Platform::WritePng(path.c_str(), rgba.data(), width, 1));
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

    struct Broken
    {
      const char *kind;
      // Whether the file is read whole and given to the decoder.
      bool decoded;
    };

    const Broken kKinds[] = {
      {"truncated", true}, {"noise", true}, {"folder", false}, {"too large", false}, {"too wide", true},
    };

    TEST_F(BrokenTextures, AreReadDecodedAndReportedOnceWhateverTheRoute)
    {
      for (const Broken &broken : kKinds)
      {
        SCOPED_TRACE(broken.kind);
        const std::string name = std::string("Broken ") + broken.kind + ".png";
        Plant(broken.kind, name);
        if (HasFatalFailure())
          return;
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
        std::ofstream(m_root / "Sprites.space", std::ios::binary) << SpriteSpace({name}, requests);
        GameSpace *space = m_engine->m_factory.LoadSpaceFile((m_root / "Sprites.space").string());
        const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        ASSERT_NE(space, nullptr) << log.substr(0, 3000);
        const std::uint64_t decoded = Platform::ImagesDecoded() - decodedBefore;

        EXPECT_EQ(decoded, broken.decoded ? 1u : 0u) << log.substr(0, 3000);
        // Its reason (the reader's or the decoder's line) and the warning,
        // each once, naming the file; and the space file's own line, once,
        // from what is remembered.
        EXPECT_EQ(TestSupport::CountOf(log, "[ERROR]"), 1u) << log.substr(0, 3000);
        EXPECT_EQ(LinesWith(log, "The texture file content/" + name), 1u) << log.substr(0, 3000);
        EXPECT_EQ(TestSupport::CountOf(log, "Texture content/" + name + " cannot be loaded;"), 2u)
            << log.substr(0, 3000);
        EXPECT_EQ(TestSupport::CountOf(log, "Sprites.space: Texture content/" + name +
                                                " cannot be loaded; content\\Default.png is drawn in its place"),
                  1u)
            << log.substr(0, 3000);
        EXPECT_LE(TestSupport::CountOf(log, "\n"), 4u) << log.substr(0, 3000);
        EXPECT_EQ(m_graphics->m_textures.size(), records) << "a broken file keeps a texture record";
        EXPECT_EQ(m_graphics->FailedTexturesKept(), 1u);
        m_engine->RemoveSpace(space);
        m_engine->RemoveQueuedSpaces();

        // The reload key forgets the failure: the file is tried again at its
        // next request, besides what the reload itself reads.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        m_graphics->ReloadTextures();
        const std::uint64_t afterReload = Platform::ImagesDecoded();
        EXPECT_EQ(m_graphics->LoadTexture(name), m_graphics->FallbackTexture());
        EXPECT_EQ(Platform::ImagesDecoded() - afterReload, broken.decoded ? 1u : 0u)
            << "the reload key keeps the failure";
        EXPECT_EQ(m_graphics->FailedTexturesKept(), 1u);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();

        // Saved again whole, it loads on its next request.
        Fix(name);
        EXPECT_EQ(Width(name), 1.0f);
        EXPECT_EQ(m_graphics->FailedTexturesKept(), 0u);

        // Broken once it loaded, its record draws the fallback at the reload
        // key: pressed on 300 frames, its reason and its warning go through
        // the count, as every other route's do.
        Plant(broken.kind, name);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        for (int frame = 0; frame < 300; ++frame)
        {
          m_graphics->ReloadTextures();
          m_engine->m_repeatedLines.EndFrame();
        }
        EXPECT_EQ(Width(name), 64.0f);
        m_engine->m_repeatedLines.SummarizeAll();
        const std::string reloads = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_GE(LinesWith(reloads, "The texture file content/" + name), 1u) << reloads.substr(0, 3000);
        EXPECT_GE(TestSupport::CountOf(reloads, "Texture content/" + name + " cannot be loaded;"), 1u)
            << reloads.substr(0, 3000);
        EXPECT_LE(LinesWith(reloads, name), 2u * RepeatReport::s_defaultShown + 6u) << reloads.substr(0, 3000);
        Fix(name);
        m_graphics->ReloadTextures();
        EXPECT_EQ(Width(name), 1.0f);
      }
    }

    // Seven broken pictures in content/ at start-up, and a level whose space
    // names two of them on many sprites: each of the seven is named with
    // its reason, the space file names each of its two once, and none is
    // read or decoded again.
    TEST_F(BrokenTextures, EachIsNamedAndSoIsEveryFileThatNamesIt)
    {
      const char *const kinds[] = {"truncated", "noise", "folder", "too large", "truncated", "noise", "truncated"};
      std::vector<std::string> names;
      std::uint64_t readable = 0;
      for (const char *kind : kinds)
      {
        names.push_back("ZBroken" + std::to_string(names.size() + 1) + ".png");
        Plant(kind, names.back());
        readable += std::string(kind) == "truncated" || std::string(kind) == "noise";
      }
      WriteBytes(Content("White.png"), m_white);
      fs::create_directories(Content("Fonts"));
      fs::create_directories(Content("data/spaces"));
      fs::create_directories(Content("data/levels"));
      std::ofstream(Content("data/spaces/ProbeSpace.space"), std::ios::binary)
          << SpriteSpace({names[1], names[5]}, 300);
      std::ofstream(Content("data/levels/Probe.level"), std::ios::binary) << "ProbeSpace\r\n";

      // The start-up route: every picture of content/.
      std::uint64_t before = Platform::ImagesDecoded();
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      m_graphics->LoadAssets("content");
      const std::string start = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      EXPECT_EQ(Platform::ImagesDecoded() - before, readable) << start.substr(0, 4000);
      for (const std::string &name : names)
      {
        SCOPED_TRACE(name);
        EXPECT_EQ(TestSupport::CountOf(start, "Texture content/" + name +
                                                  " cannot be loaded; content\\Default.png is drawn in its place"),
                  1u)
            << start.substr(0, 4000);
        EXPECT_EQ(LinesWith(start, "The texture file content/" + name), 1u) << start.substr(0, 4000);
      }
      EXPECT_EQ(TestSupport::CountOf(start, "not logged"), 0u) << start.substr(0, 4000);
      EXPECT_EQ(m_graphics->FailedTexturesKept(), names.size());

      before = Platform::ImagesDecoded();
      std::vector<GameSpace *> spaces;
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      m_engine->m_factory.LoadLevelFile("content/data/levels/Probe.level",
                                        [&spaces](GameSpace *space) { spaces.push_back(space); });
      const std::string level = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      ASSERT_EQ(spaces.size(), 1u) << level.substr(0, 4000);
      ASSERT_NE(spaces[0], nullptr) << level.substr(0, 4000);
      EXPECT_EQ(Platform::ImagesDecoded(), before) << "a broken picture is decoded again";
      for (std::size_t i = 0; i < names.size(); ++i)
      {
        SCOPED_TRACE(names[i]);
        const bool named = i == 1 || i == 5;
        EXPECT_EQ(TestSupport::CountOf(level, "The space file content/data/spaces/ProbeSpace.space: Texture content/" +
                                                  names[i] +
                                                  " cannot be loaded; content\\Default.png is drawn in its place"),
                  named ? 1u : 0u)
            << level.substr(0, 4000);
        EXPECT_EQ(LinesWith(level, names[i]), named ? 1u : 0u) << level.substr(0, 4000);
      }
      EXPECT_LE(TestSupport::CountOf(level, "\n"), 2u) << level.substr(0, 4000);
      m_engine->RemoveSpace(spaces[0]);
      m_engine->RemoveQueuedSpaces();
    }

    // A mended picture loads at its next request, however the designer put
    // it in place, even when it keeps the broken file's size and
    // modification time.
    TEST_F(BrokenTextures, AMendedFileLoadsAtItsNextRequest)
    {
      enum class Same
      {
        No,
        Yes,
        Either,
      };
      struct Mend
      {
        const char *how;
        // Whether the mended file is the same inode, and keeps the broken
        // file's modification time: what is left for the identity to see.
        Same inode;
        Same modified;
        // Puts the mended bytes (as long as the broken file) at `path`; the
        // broken file's modification time is given.
        void (*mend)(const fs::path &path, const std::vector<char> &bytes, const struct timespec &modified);
      };
      static const auto setModified = [](const fs::path &path, const struct timespec &modified) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, modified};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
      };
      static const auto writeInPlace = [](const fs::path &path, const std::vector<char> &bytes) {
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      };
      const Mend mends[] = {
        {"a new file of the same size and time moved over it", Same::No, Same::Yes,
         [](const fs::path &path, const std::vector<char> &bytes, const struct timespec &modified) {
           const fs::path fresh = path.string() + ".new";
           WriteBytes(fresh, bytes);
           setModified(fresh, modified);
           fs::rename(fresh, path);
         }},
        {"a write in place of the same size", Same::Yes, Same::No,
         [](const fs::path &path, const std::vector<char> &bytes, const struct timespec &) {
           writeInPlace(path, bytes);
         }},
        {"a write in place of the same size, its modification time set back", Same::Yes, Same::Yes,
         [](const fs::path &path, const std::vector<char> &bytes, const struct timespec &modified) {
           writeInPlace(path, bytes);
           setModified(path, modified);
         }},
        // As an archive extracted over it does: the file removed, made again
        // (often under the freed inode number) with the archive's time.
        {"an archive extracted over it", Same::Either, Same::Yes,
         [](const fs::path &path, const std::vector<char> &bytes, const struct timespec &modified) {
           fs::remove(path);
           WriteBytes(path, bytes);
           setModified(path, modified);
         }},
      };

      // A good picture as long as the broken one: the decoder stops at its end.
      std::vector<char> mended = m_white;
      mended.resize(m_picture.size() / 2, '\0');
      int row = 0;
      for (const Mend &mend : mends)
      {
        SCOPED_TRACE(mend.how);
        const std::string name = "Mend" + std::to_string(row++) + ".png";
        const fs::path path = Content(name);
        Plant("truncated", name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Width(name), 64.0f);
        const std::uint64_t before = Platform::ImagesDecoded();
        EXPECT_EQ(Width(name), 64.0f);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(Platform::ImagesDecoded(), before) << "the broken file is not remembered";
        // What the file is, as the system says, not as the identity keeps it.
        struct stat status{};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);

        // Every change after this one is seen as later, even by a file
        // system clock that steps coarsely: wait for the clock, not for a
        // time.
        const fs::path tick = m_root / "tick";
        bool later = false;
        for (int tries = 0; !later && tries < 1000000; ++tries)
        {
          WriteBytes(tick, m_white);
          struct stat now{};
          ASSERT_EQ(::stat(tick.c_str(), &now), 0);
          later = now.st_ctim.tv_sec != status.st_ctim.tv_sec || now.st_ctim.tv_nsec != status.st_ctim.tv_nsec;
        }
        ASSERT_TRUE(later) << "the file system's clock stands still";

        mend.mend(path, mended, status.st_mtim);
        if (HasFatalFailure())
          return;
        struct stat fixed{};
        ASSERT_EQ(::stat(path.c_str(), &fixed), 0);
        ASSERT_EQ(fixed.st_size, status.st_size);
        EXPECT_EQ(fixed.st_dev, status.st_dev);
        if (mend.inode != Same::Either)
        {
          EXPECT_EQ(fixed.st_ino == status.st_ino, mend.inode == Same::Yes);
        }
        EXPECT_EQ(fixed.st_mtim.tv_sec == status.st_mtim.tv_sec && fixed.st_mtim.tv_nsec == status.st_mtim.tv_nsec,
                  mend.modified == Same::Yes);

        EXPECT_EQ(Width(name), 1.0f) << "the mended picture stays on Default.png";
        EXPECT_EQ(m_graphics->FailedTexturesKept(), 0u);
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
      // What the reload itself decodes (the pictures that loaded) aside.
      before = Platform::ImagesDecoded();
      EXPECT_EQ(Width("Cut.png"), 64.0f);
      EXPECT_EQ(Platform::ImagesDecoded(), before + 1) << "the reload key does not try a broken file again";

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
      // Every line went through the count: each broken file is named while
      // the count writes new ones, and the rest are counted, well below the
      // two lines a file that go past it.
      const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      EXPECT_LT(TestSupport::CountOf(log, "\n"), many) << log.substr(0, 3000);

      // A file read naming every one of them names as many as a file read
      // names apart, and counts the rest.
      std::vector<std::string> names;
      for (std::size_t i = 0; i < many; ++i)
        names.push_back("Noise" + std::to_string(i) + ".png");
      std::ofstream(m_root / "Sprites.space", std::ios::binary) << SpriteSpace(names, static_cast<int>(many));
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      GameSpace *space = m_engine->m_factory.LoadSpaceFile((m_root / "Sprites.space").string());
      const std::string read = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      ASSERT_NE(space, nullptr) << read.substr(0, 3000);
      EXPECT_GE(LinesWith(read, "Sprites.space: Texture content/Noise"), Serializer::s_keysPerRead / 2)
          << read.substr(0, 3000);
      EXPECT_LE(LinesWith(read, "Sprites.space:"), Serializer::s_keysPerRead + 2u * RepeatReport::s_defaultShown + 2u)
          << read.substr(0, 3000);
      m_engine->RemoveSpace(space);
      m_engine->RemoveQueuedSpaces();
    }

    // What is remembered is what the file did: a name of no file, a file
    // that could not be opened, or a good file the graphics device could not
    // make a texture of is tried again at its next request; only a file that
    // opened and cannot be used is kept until it changes.
    TEST(TextureFailures, KeepOnlyWhatTheFileItselfDid)
    {
      const fs::path path = fs::temp_directory_path() / ("quorvik_failures_" + std::to_string(::getpid()) + ".png");
      std::ofstream(path, std::ios::binary) << "not a picture";
      const Platform::FileIdentity there = Platform::IdentityOf(path.string());
      ASSERT_TRUE(there.m_exists);

      struct Case
      {
        const char *what;
        bool missing;
        bool device;
        bool opened;
        bool kept;
      };
      const Case cases[] = {
        {"a file that cannot be decoded or is refused by its reader", false, false, true, true},
        {"a good file the graphics device could not make a texture of", false, true, true, false},
        {"a name of no file", true, false, false, false},
        {"a file that could not be opened", false, false, false, false},
      };
      for (const Case &c : cases)
      {
        SCOPED_TRACE(c.what);
        TextureFailures failures;
        DirectVantor::TextureFailure failure;
        failure.m_missing = c.missing;
        failure.m_device = c.device;
        failure.m_reason = c.what;
        if (c.opened)
          failure.m_identity = there;
        failures.Remember("Picture.png", path.string(), failure);
        EXPECT_EQ(failures.Size(), c.kept ? 1u : 0u);
        const std::string *failing = failures.StillFailing("Picture.png");
        ASSERT_EQ(failing != nullptr, c.kept);
        if (failing)
        {
          EXPECT_EQ(*failing, path.string());
        }

        // A failure that is not the file's own takes the place of one that
        // was: the name is tried again.
        failures.Remember("Picture.png", path.string(), DirectVantor::TextureFailure{false, false, "decoder", there});
        failures.Remember("Picture.png", path.string(), failure);
        EXPECT_EQ(failures.StillFailing("Picture.png") != nullptr, c.kept);
      }
      fs::remove(path);
    }
  }
}
