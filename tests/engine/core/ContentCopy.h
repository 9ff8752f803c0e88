#pragma once

#include "support/StopChild.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace Framework::Testing
{
  // A working folder for the real program whose content/ is the shipped one,
  // with the given folders copied (so files can be dropped into them) and the
  // rest linked.
  class ContentCopy
  {
  public:
    explicit ContentCopy(const std::string &tag, const std::vector<std::string> &copied)
    {
      namespace fs = std::filesystem;
      m_root = fs::path(::testing::TempDir()) / ("quorvik-" + tag + "-" + std::to_string(getpid()));
      fs::remove_all(m_root);
      fs::create_directories(m_root / "content");
      fs::path source = fs::path(QUORVIK_SOURCE_DIR) / "content";
      for (const fs::directory_entry &entry : fs::directory_iterator(source))
      {
        std::string name = entry.path().filename().string();
        bool copy = false;
        for (const std::string &folder : copied)
          copy = copy || folder == name;
        if (copy)
          fs::copy(entry.path(), m_root / "content" / name, fs::copy_options::recursive);
        else
          fs::create_symlink(entry.path(), m_root / "content" / name);
      }
    }
    ~ContentCopy()
    {
      std::error_code error;
      std::filesystem::permissions(m_root, std::filesystem::perms::owner_all, error);
      std::filesystem::remove_all(m_root, error);
    }

    std::filesystem::path Path(const std::string &relative) const { return m_root / relative; }

    void Write(const std::string &relative, const std::string &text) const
    {
      std::filesystem::create_directories(Path(relative).parent_path());
      std::ofstream(Path(relative), std::ios::binary) << text;
    }

    const std::filesystem::path &Root() const { return m_root; }

  private:
    std::filesystem::path m_root;
  };

  struct ProgramResult
  {
    int status = -1;
    bool exitedInTime = false;
    std::string output;
  };

  inline bool CatchesTerm(pid_t pid)
  {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("SigCgt:", 0) == 0)
        return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1u;
    return false;
  }

  inline std::string ReadText(const std::string &path)
  {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Generous limits for a loaded machine: they only stop a program that
  // hangs, never time one that works.
  constexpr std::chrono::minutes PROGRAM_EVENT_LIMIT{5};
  constexpr std::chrono::minutes PROGRAM_EXIT_LIMIT{3};

  // Runs the real program in the folder (with the options), sends SIGTERM
  // after runFor (counted from when the log first holds waitFor, when given)
  // and waits at most exitWithin for it to end (killed otherwise). A program
  // that ends on its own before is not signalled.
  inline ProgramResult RunProgramIn(const std::filesystem::path &folder, std::chrono::milliseconds runFor,
                                    std::chrono::milliseconds exitWithin, const std::string &waitFor = "",
                                    const std::vector<std::string> &options = {})
  {
    std::string log = (folder / "run.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string binary = QUORVIK_BINARY;
    std::vector<std::string> args = options;
    std::vector<char *> argv{binary.data()};
    for (std::string &arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    // As in the other program runs, the child checks for errors, not leaks of
    // the system libraries.
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry)
      if (std::strncmp(*entry, "ASAN_OPTIONS=", 13) != 0)
        environment.push_back(*entry);
    const char *asan = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
    std::vector<char *> envp;
    for (std::string &entry : environment)
      envp.push_back(entry.data());
    envp.push_back(nullptr);
    ProgramResult result;
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
      return result;
    // A busy machine starts and draws slowly: wait (minutes at most) until
    // SIGTERM is caught and the text is logged, and stop waiting when the
    // program has ended.
    const auto deadline = std::chrono::steady_clock::now() + PROGRAM_EVENT_LIMIT;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline &&
           (!CatchesTerm(pid) || (!waitFor.empty() && ReadText(log).find(waitFor) == std::string::npos)))
    {
      ended = waitpid(pid, &result.status, WNOHANG) == pid;
      if (!ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto stopAt = std::chrono::steady_clock::now() + runFor;
    while (!ended && std::chrono::steady_clock::now() < stopAt)
    {
      ended = waitpid(pid, &result.status, WNOHANG) == pid;
      if (!ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended)
      result.status = TestSupport::StopChild(pid, exitWithin);
    result.exitedInTime = WIFEXITED(result.status);
    result.output = ReadText(log);
    return result;
  }
}
