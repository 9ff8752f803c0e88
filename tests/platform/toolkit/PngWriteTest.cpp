// The picture writer puts a whole picture under its name or leaves the name
// as it was: a full disk leaves no empty or cut-off picture, and a link
// planted at its temporary is never written through.
#include "platform/toolkit/TextureLoader.h"
#include "support/FullDisk.h"
#include "support/FileRoutes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
  namespace fs = std::filesystem;

  // Returns the file's bytes unchanged. A file that cannot be opened reads as an empty string, so
  // compare with text that is not empty.
  std::string Text(const fs::path &path)
  {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  class PngWrite : public testing::Test
  {
  protected:
    void SetUp() override
    {
      // The process id keeps test runs at the same time apart; the removal below clears what an
      // earlier run with the same id left behind.
      m_root = fs::temp_directory_path() / ("quorvik_png_" + std::to_string(::getpid()));
      fs::remove_all(m_root);
      fs::create_directories(m_root / "shots");
      fs::create_directories(m_root / "outside");
      // 64 by 32 pixels of four bytes. The pattern i * 7 wraps at 256, so byte 37 holds 3, and
      // alpha varies along with the colours.
      m_pixels.assign(64 * 32 * 4, 0);
      for (std::size_t i = 0; i < m_pixels.size(); ++i)
        m_pixels[i] = static_cast<std::uint8_t>(i * 7);
    }
    void TearDown() override { fs::remove_all(m_root); }

    bool Write(const fs::path &path) { return Platform::WritePng(path.c_str(), m_pixels.data(), 64, 32); }

    fs::path m_root;
    std::vector<std::uint8_t> m_pixels;
  };

  TEST_F(PngWrite, AFullDiskLeavesTheNameAsItWas)
  {
    const fs::path shot = m_root / "shots/full.png";
    // The stream is a temporary that closes at the end of the statement, so the old text is on
    // disk before the disk fills.
    std::ofstream(shot) << "old";
    {
      // The disk stays full only for this block, so the reads and the second write below run with
      // room again.
      TestSupport::FullDisk disk;
      ASSERT_TRUE(disk.Full());
      EXPECT_FALSE(Write(shot));
      EXPECT_FALSE(Write(m_root / "shots/new.png"));
    }
    EXPECT_EQ(Text(shot), "old");
    // symlink_status does not follow links, so even a dangling link left at the name would be
    // found.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_root / "shots/new.png")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_root / "shots/full.png.tmp")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_root / "shots/new.png.tmp")));
    // With room again, the picture is written whole.
    ASSERT_TRUE(Write(shot));
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(TestSupport::ReadPicture(shot.string(), rgba, width, height));
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(rgba, m_pixels);
  }

  TEST_F(PngWrite, ALinkAtTheTemporaryIsNotWrittenThrough)
  {
    const fs::path outside = m_root / "outside/kept.png";
    std::ofstream(outside) << "kept";
    const fs::path shot = m_root / "shots/linked.png";
    // Puts a link to the outside file at the name the writer uses for its temporary.
    fs::create_symlink(outside, shot.string() + ".tmp");
    ASSERT_TRUE(Write(shot));
    EXPECT_EQ(Text(outside), "kept");
    // The finished picture must be a file of its own, not the planted link moved into place.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shot)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(shot.string() + ".tmp")));
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(TestSupport::ReadPicture(shot.string(), rgba, width, height));
    EXPECT_EQ(rgba, m_pixels);
  }
}
