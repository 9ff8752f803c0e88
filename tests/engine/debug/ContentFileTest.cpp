#include "engine/debug/ContentFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Framework;

namespace
{
  TEST(ContentFile, FoldersOversizedAndMissingFilesAreRefusedWithoutThrowing)
  {
    namespace fs = std::filesystem;
    fs::path root = fs::path(::testing::TempDir()) / ("content-file-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "folder.cso");
    std::ofstream(root / "empty.cso").flush();
    std::ofstream(root / "small.cso") << "void main() {}";
    std::ofstream(root / "large.cso").flush();
    fs::resize_file(root / "large.cso", SHADER_FILE_LIMIT + 1);

    struct Case
    {
      const char *file;
      ContentFileState state;
      std::size_t bytes;
      const char *logged;
    };
    const Case cases[] = {
      {"folder.cso", ContentFileState::NotAFile, 0, "is a folder"},
      {"missing.cso", ContentFileState::Missing, 0, ""},
      {"empty.cso", ContentFileState::Readable, 0, ""},
      {"small.cso", ContentFileState::Readable, 14, ""},
      {"large.cso", ContentFileState::TooLarge, 0, "more than the 1048576 a shader file may hold"},
    };
    for (const Case &c : cases)
    {
      std::vector<std::uint8_t> bytes{1, 2, 3};
      ::testing::internal::CaptureStdout();
      ::testing::internal::CaptureStderr();
      ContentFileState state = ReadContentFile((root / c.file).string(), "shader", bytes, SHADER_FILE_LIMIT);
      std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(state, c.state) << c.file;
      EXPECT_EQ(bytes.size(), c.bytes) << c.file;
      EXPECT_NE(log.find(c.logged), std::string::npos) << c.file << ": " << log;
      if (!*c.logged)
      {
        EXPECT_EQ(log, "") << c.file;
      }
    }
    // The larger limit of the other content files lets the same file through.
    EXPECT_EQ(CheckContentFile((root / "large.cso").string(), "space"), ContentFileState::Readable);
    fs::remove_all(root);
  }
}
