/*
 * Exercises reading content files and creating the temporaries that saves are written to, using
 * real files on disk. Each test builds its own folder under the test temp directory, with the
 * process id in its name so that runs side by side do not collide. Reads are judged by the
 * returned state, the byte buffer and the logged or returned refusal text; temporaries by the
 * stream, the reported path and what the disk holds afterwards.
 */
#include "engine/debug/ContentFile.h"
#include "support/PipeContentFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace Framework;

namespace
{
  TEST(ContentFile, FoldersOversizedAndMissingFilesAreRefusedWithoutThrowing)
  {
    namespace fs = std::filesystem;
    fs::path root = fs::path(::testing::TempDir()) / ("content-file-" + std::to_string(getpid()));
    // A run that stopped early may have left a folder under a reused process id, so the test
    // starts from nothing.
    fs::remove_all(root);
    fs::create_directories(root / "folder.cso");
    std::ofstream(root / "empty.cso").flush();
    std::ofstream(root / "small.cso") << "void main() {}";
    std::ofstream(root / "large.cso").flush();
    // One byte past the limit, 1048577, is the smallest size that must be refused; resizing
    // reaches it without writing the content out.
    fs::resize_file(root / "large.cso", SHADER_FILE_LIMIT + 1);

    struct Case
    {
      const char *file;
      ContentFileState state;
      // The size the buffer must have after the call: 14 for the text of small.cso, 0 for an empty
      // file and for each refusal.
      std::size_t bytes;
      // A piece of the expected log line; an empty string means that nothing at all may be logged.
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
      // Starts with three stale bytes, so a call that leaves the buffer alone shows up as size 3
      // instead of the expected 0.
      std::vector<std::uint8_t> bytes{1, 2, 3};
      ::testing::internal::CaptureStdout();
      ::testing::internal::CaptureStderr();
      ContentFileState state = ReadContentFile((root / c.file).string(), "shader", bytes, SHADER_FILE_LIMIT);
      std::string log = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(state, c.state) << c.file;
      EXPECT_EQ(bytes.size(), c.bytes) << c.file;
      EXPECT_NE(log.find(c.logged), std::string::npos) << c.file << ": " << log;
      // Searching for an empty string succeeds in any log, so the silent cases need this stricter
      // comparison.
      if (!*c.logged)
      {
        EXPECT_EQ(log, "") << c.file;
      }
    }
    // The larger limit of the other content files lets the same file through.
    std::vector<std::uint8_t> large;
    EXPECT_EQ(ReadContentFile((root / "large.cso").string(), "space", large), ContentFileState::Readable);
    EXPECT_EQ(large.size(), SHADER_FILE_LIMIT + 1);
    fs::remove_all(root);
  }

  // Gives back the whole file, byte for byte; a file that cannot be opened gives an empty string.
  std::string Text(const std::filesystem::path &path)
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // A pipe where a content file is read is refused at once: the open never
  // waits for a writer.
  TEST(ContentFile, APipeIsRefusedWithoutWaitingForAWriter)
  {
    namespace fs = std::filesystem;
    fs::path root = fs::path(::testing::TempDir()) / ("content-pipe-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    TestSupport::PipeContentFile pipe((root / "piped.space").string());
    ASSERT_TRUE(pipe.Made());
    std::vector<std::uint8_t> bytes;
    std::string refusal;
    const ContentFileState state = ReadContentFile((root / "piped.space").string(), "space", bytes,
                                                   CONTENT_FILE_LIMIT, &refusal);
    EXPECT_FALSE(pipe.Done()) << "the read waited for a writer";
    EXPECT_EQ(state, ContentFileState::NotAFile);
    EXPECT_NE(refusal.find("is a folder or another non-file"), std::string::npos) << refusal;
    fs::remove_all(root);
  }

  // Whatever stands under a temporary's name, the temporary is a new file:
  // a link planted there is removed, never written through, and what it
  // named is left as it was.
  TEST(ContentFile, ATemporaryIsANewFileWhateverStoodUnderItsName)
  {
    namespace fs = std::filesystem;
    fs::path root = fs::path(::testing::TempDir()) / ("content-temporary-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "content");
    fs::create_directories(root / "outside");
    std::ofstream(root / "outside/target") << "outside";

    struct Case
    {
      const char *name;
      std::function<void(const fs::path &)> plant;
    };
    const Case cases[] = {
      {"nothing", [](const fs::path &) {}},
      {"a stale temporary", [](const fs::path &at) { std::ofstream(at) << "stale half-written save"; }},
      {"a link to a file outside", [&](const fs::path &at) { fs::create_symlink(root / "outside/target", at); }},
      {"a link to nothing", [&](const fs::path &at) { fs::create_symlink(root / "outside/none", at); }},
    };
    for (const Case &c : cases)
    {
      const fs::path file = root / "content/Saved.space";
      const fs::path temporary = file.string() + ".tmp";
      // All cases share one temporary name, so what the last case left is cleared first. Removing
      // a link takes away the link itself, not the file it names.
      fs::remove(temporary);
      c.plant(temporary);
      std::string made;
      std::FILE *out = CreateContentTemporary(file.string(), "space", made);
      ASSERT_NE(out, nullptr) << c.name;
      EXPECT_EQ(made, temporary.string()) << c.name;
      std::fputs("new", out);
      // Closing flushes the buffered text, which the read of the temporary below depends on.
      std::fclose(out);
      // symlink_status looks at the entry itself; plain status would follow a link that was still
      // there and report its target as a regular file.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temporary))) << c.name;
      EXPECT_EQ(Text(temporary), "new") << c.name;
      EXPECT_EQ(Text(root / "outside/target"), "outside") << c.name;
      // Opening the dangling link for writing would have created this file, so its absence shows
      // the link was not followed.
      EXPECT_FALSE(fs::exists(root / "outside/none")) << c.name;
    }

    // What cannot be removed (a folder with a file in it) is refused with a
    // line, and the file it was for is not touched.
    std::ofstream(root / "content/Kept.space") << "kept";
    // The inner folder keeps the temporary's name occupied, since a plain remove fails on a folder
    // that is not empty.
    fs::create_directories(root / "content/Kept.space.tmp/inner");
    std::string made;
    ::testing::internal::CaptureStdout();
    std::FILE *out = CreateContentTemporary((root / "content/Kept.space").string(), "space", made);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, nullptr);
    if (out)
      std::fclose(out);
    EXPECT_NE(log.find("is not written: its temporary"), std::string::npos) << log;
    EXPECT_EQ(Text(root / "content/Kept.space"), "kept");
    fs::remove_all(root);
  }
}
