/*
 * Runs the real program as a child process in a folder of its own and gathers its log, exit status
 * and running time. Standard output and errors go to one log file, which is reread while the child
 * runs until the caller's condition holds, the child ends or the time runs out. A child still
 * running is then sent SIGTERM, but normally not before it has a handler for it. The finished log
 * can be searched for lines that tell of faults.
 */
#include "e2e/GameRun.h"
#include "support/StopChild.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

extern char **environ;

namespace Framework::EndToEnd
{
  namespace fs = std::filesystem;

  namespace
  {
    // A file that cannot be opened reads as an empty string, so polling needs no check that the
    // log exists yet.
    std::string ReadAll(const fs::path &path)
    {
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }

    // The kernel lists caught signals as a hexadecimal mask with signal n at bit n - 1. SIGTERM is
    // 15, so a mask of 4000 has its bit 14 set and gives true. If the process has no status file,
    // the answer is false.
    bool CatchesTerm(pid_t pid)
    {
      std::ifstream status("/proc/" + std::to_string(pid) + "/status");
      std::string line;
      while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
          return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1u;
      return false;
    }
  }

  fs::path SourcePath(const std::string &relative) { return fs::path(QUORVIK_SOURCE_DIR) / relative; }

  GameFolder::GameFolder(const std::string &tag)
  {
    // The process id keeps test processes running side by side apart. Leftovers under the same
    // name are removed first, since creating the link over an existing one would throw.
    m_root = fs::path(::testing::TempDir()) / ("quorvik-e2e-" + tag + "-" + std::to_string(getpid()));
    fs::remove_all(m_root);
    fs::create_directories(m_root / "metrics");
    fs::create_directories(m_root / "screenshots");
    fs::create_symlink(SourcePath("content"), m_root / "content");
  }

  GameFolder::~GameFolder()
  {
    // Kept for a look when the test failed.
    if (::testing::Test::HasFailure())
      return;
    // The error code keeps a failed removal from throwing out of the destructor. The content link
    // is removed as a link, so the source tree's content stays.
    std::error_code error;
    fs::remove_all(m_root, error);
  }

  std::vector<fs::path> GameFolder::StatisticsFiles() const
  {
    std::vector<fs::path> files;
    std::error_code error;
    // With the error code, a folder that cannot be opened yields no entries instead of an
    // exception.
    for (const fs::directory_entry &entry : fs::directory_iterator(m_root / "metrics", error))
      if (entry.path().extension() == ".txt")
        files.push_back(entry.path());
    std::sort(files.begin(), files.end(), [](const fs::path &a, const fs::path &b) {
      return fs::last_write_time(a) < fs::last_write_time(b);
    });
    return files;
  }

  GameRun RunGame(const GameFolder &folder, const std::vector<std::string> &options,
                  const std::function<bool(const std::string &)> &done, std::chrono::seconds timeLimit,
                  std::chrono::seconds exitGrace)
  {
    GameRun run;
    fs::path log = folder.Path("run.log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.Root().c_str());
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // This must follow the open: it makes standard error share the log's file offset, so neither
    // stream overwrites the other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> args{QUORVIK_BINARY};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char *> argv;
    // The pointers lead into the strings of args, which must therefore stay unchanged until the
    // spawn.
    for (std::string &arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The child reports every sanitizer error; leaks are left to the
    // in-process tests, since the X, GL and D-Bus libraries keep blocks at
    // exit that no stack names.
    std::vector<std::string> environment;
    // Inherited values of these two variables are left out so that each appears just once in the
    // child's environment. An inherited ASAN_OPTIONS of "a=1" becomes "a=1:detect_leaks=0".
    for (char **entry = environ; *entry; ++entry)
      if (std::strncmp(*entry, "ASAN_OPTIONS=", 13) != 0 && std::strncmp(*entry, "SDL_AUDIODRIVER=", 16) != 0)
        environment.push_back(*entry);
    const char *asan = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
    environment.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char *> envp;
    for (std::string &entry : environment)
      envp.push_back(entry.data());
    envp.push_back(nullptr);
    // The broken-pipe action is the default whatever runs the tests.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // An ignored signal stays ignored across exec, so SIGTERM is reset too.
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, QUORVIK_BINARY, &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
      return run;
    run.started = true;
    auto deadline = start + timeLimit;
    bool ended = false;
    while (std::chrono::steady_clock::now() < deadline)
    {
      // The exit is checked before the log. A child that ends by itself is collected here, and
      // both reached and exited stay false even if its log meets the condition.
      if (waitpid(pid, &run.status, WNOHANG) == pid)
      {
        ended = true;
        break;
      }
      if (done(ReadAll(log)))
      {
        run.reached = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (!ended)
    {
      // A signal before the program catches it would simply kill it; one
      // that has ended by itself meanwhile is only collected.
      const auto caughtBy = std::chrono::steady_clock::now() + std::chrono::minutes(5);
      // Only the waitpid in the last condition sets gone, and it has then already collected the
      // child. Its process id may be reused from that moment, so StopChild must not be called with
      // it.
      bool gone = false;
      while (!CatchesTerm(pid) && std::chrono::steady_clock::now() < caughtBy &&
             !(gone = waitpid(pid, &run.status, WNOHANG) == pid))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!gone)
        run.status = TestSupport::StopChild(pid, exitGrace);
      // True for a normal exit with whatever code, false after death by a signal; callers check
      // the code in status separately.
      run.exited = WIFEXITED(run.status);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read again after the end, so that lines written during shutdown are included.
    run.log = ReadAll(log);
    return run;
  }

  std::vector<std::string> FaultLines(const std::string &log)
  {
    // Matches a path at the start of a line followed by its number in brackets, as in
    // "src/a.cpp(42) : text". The marks below count anywhere in a line, and a line with several is
    // still listed once.
    static const std::regex ASSERT_LINE(R"(^[A-Za-z0-9_./\\-]+\([0-9]+\) : )");
    static const char *const MARKS[] = {"Argument type error!", "Lua error", "LuaError", "AddressSanitizer",
                                        "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer"};
    std::vector<std::string> faults;
    std::stringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
    {
      bool fault = std::regex_search(line, ASSERT_LINE);
      for (const char *mark : MARKS)
        fault = fault || line.find(mark) != std::string::npos;
      if (fault)
        faults.push_back(line);
    }
    return faults;
  }
}
