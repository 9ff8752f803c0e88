#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace Framework::Testing
{
  // A folder of the test's own holding a content tree (spaces, levels and
  // archetypes), made the working folder while it lives, so that what a test
  // saves or plants never reaches the repository's content. `game` is the
  // folder below the root that holds content/: a test that plants files
  // beside the game (outside content/) gives one.
  class ScratchContent
  {
  public:
    explicit ScratchContent(const std::string &tag, const std::string &game = std::string())
      : m_previous(std::filesystem::current_path())
    {
      namespace fs = std::filesystem;
      // A parameterised test's name holds '/': one folder a test, all the same.
      std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
      for (char &c : test)
        if (c == '/')
          c = '_';
      m_root = fs::temp_directory_path() / ("quorvik_" + tag + "_" + std::to_string(::getpid()) + "_" + test);
      fs::remove_all(m_root);
      const fs::path content = m_root / game / "content/data";
      for (const char *folder : {"spaces", "levels", "archetypes"})
        fs::create_directories(content / folder);
      fs::current_path(m_root / game);
    }
    ~ScratchContent()
    {
      std::error_code error;
      std::filesystem::current_path(m_previous, error);
      std::filesystem::remove_all(m_root, error);
    }
    ScratchContent(const ScratchContent &) = delete;
    ScratchContent &operator=(const ScratchContent &) = delete;

    const std::filesystem::path &Root() const { return m_root; }

  private:
    std::filesystem::path m_previous;
    std::filesystem::path m_root;
  };

  // The time the factory's clock gives in these tests, so that a backup's
  // name is known: "<file>.2_5_14_7_9.backup".
  inline std::tm BackupStampTime()
  {
    std::tm t{};
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    return t;
  }
}
