#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/memory/KeepFreedMemory.h"
#include "systems/debug/Debug.h"
#include "support/StatisticsAway.h"
#include "support/TextCount.h"

extern char **environ;

using namespace Framework;

namespace
{
  struct ProgramRun
  {
    int status = -1;
    std::string output;
  };

  bool CatchesTerm(pid_t pid)
  {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("SigCgt:", 0) == 0)
        return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1u;
    return false;
  }

  // Starts the real program beside the shipped content, lets it run, then asks it to
  // stop the way a closed window or the desktop would (SIGTERM becomes a quit event).
  // With readerGone the log goes into a pipe nobody reads (closed at once,
  // as when `quorvik | head` has ended): every log write then fails. A
  // folder given is the program's working folder; without one it runs in a
  // temporary folder with the source's content/ linked in, so what it writes
  // (its statistics file) never lands in the source tree.
  std::string ReadLog(const std::string &path)
  {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // With waitFor, the program runs until its log holds the text (a few
  // minutes at most: a loaded machine is slow, never this slow), then for
  // runFor more.
  ProgramRun RunProgramFor(const std::vector<std::string> &options, std::chrono::milliseconds runFor,
                           bool readerGone = false, const std::string &folder = std::string(),
                           const std::string &waitFor = std::string())
  {
    std::string log = ::testing::TempDir() + "quorvik-run-" + std::to_string(getpid()) + ".log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    if (readerGone && pipe(pipeEnds) == 0)
    {
      posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
      posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
      posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    }
    else
      posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::string start = folder;
    std::string linked;
    if (start.empty())
    {
      linked = ::testing::TempDir() + "quorvik-program-" + std::to_string(getpid());
      std::filesystem::remove_all(linked);
      std::filesystem::create_directories(linked);
      std::filesystem::create_directory_symlink(std::string(QUORVIK_SOURCE_DIR) + "/content", linked + "/content");
      start = linked;
    }
    posix_spawn_file_actions_addchdir_np(&actions, start.c_str());
    std::vector<std::string> args{QUORVIK_BINARY};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char *> argv;
    for (std::string &arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The child's exit under the leak checker reports blocks the X, GL and D-Bus
    // libraries keep without usable stacks; the engine's own leaks are checked
    // in process by the other tests, so the child only checks for errors.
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
    pid_t pid = -1;
    ProgramRun run;
    // An ignored signal stays ignored across exec: the program starts with
    // the default broken-pipe action whatever runs the tests.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    bool spawned = posix_spawn(&pid, QUORVIK_BINARY, &actions, &attributes, argv.data(), envp.data()) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    for (int end : pipeEnds)
      if (end >= 0)
        close(end);
    if (!spawned)
    {
      if (!linked.empty())
        std::filesystem::remove_all(linked);
      return run;
    }
    // A signal that comes before the program catches it would simply kill it;
    // wait (a sanitizer build starts slowly) until SIGTERM is caught, or
    // until the program has ended on its own.
    bool ended = false;
    const auto caughtBy = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!ended && !CatchesTerm(pid) && std::chrono::steady_clock::now() < caughtBy)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ended = waitpid(pid, &run.status, WNOHANG) == pid;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!ended && !waitFor.empty() && std::chrono::steady_clock::now() < deadline &&
           ReadLog(log).find(waitFor) == std::string::npos)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ended = waitpid(pid, &run.status, WNOHANG) == pid;
    }
    if (!ended)
    {
      std::this_thread::sleep_for(runFor);
      ended = waitpid(pid, &run.status, WNOHANG) == pid;
    }
    if (!ended)
    {
      kill(pid, SIGTERM);
      waitpid(pid, &run.status, 0);
    }
    run.output = ReadLog(log);
    unlink(log.c_str());
    if (!linked.empty())
      std::filesystem::remove_all(linked);
    return run;
  }
}

TEST(Program, RunsAndExitsCleanlyWhenAskedToClose)
{
  ProgramRun run = RunProgramFor({}, std::chrono::milliseconds(500), false, std::string(), "Level Intro entered");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
  EXPECT_NE(run.output.find("Level Intro entered"), std::string::npos) << run.output;
}

// The program sets its allocator up before anything else, so a frame reuses
// the memory of the frame before (see KeepFreedMemory): settings made once
// the engine is made would leave what it took before under glibc's defaults.
TEST(Program, KeepsFreedMemoryFromItsStart)
{
  if (!kHeapSettingsApply)
    GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's";
  ProgramRun run = RunProgramFor({}, std::chrono::milliseconds(0), false, std::string(), "Level Intro entered");
  EXPECT_NE(run.output.find("Memory: freed memory stays with the program from its start"), std::string::npos)
    << run.output;
  EXPECT_EQ(run.output.find("Memory: the allocator was"), std::string::npos) << run.output;
}

// Every path the program uses is relative to where it starts. Started
// anywhere but beside content/ and its interface script, it says where it
// must start and ends at once, making nothing there (no statistics, no
// screenshots folder for the script it was given).
TEST(Program, RefusesToStartAwayFromItsContent)
{
  namespace fs = std::filesystem;
  struct Case
  {
    const char *name;
    std::vector<std::string> made;  // folders of the start folder, as made before the run
  };
  const Case cases[] = {
    {"empty", {}},
    {"noscript", {"content", "content/data", "content/lua", "content/lua/engine"}},
  };
  const std::string script = ::testing::TempDir() + "quorvik-away-" + std::to_string(getpid()) + ".script";
  std::ofstream(script) << "at 30 screenshot away\nat 600 log away steady\n";
  for (const Case &c : cases)
  {
    const fs::path folder = fs::path(::testing::TempDir()) / ("quorvik-away-" + std::string(c.name) + "-" +
                                                             std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const std::string &made : c.made)
      fs::create_directories(folder / made);
    ProgramRun run = RunProgramFor({"-inputscript", script}, std::chrono::milliseconds(1000), false, folder.string());
    std::set<std::string> found;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(folder))
      found.insert(fs::relative(entry.path(), folder).string());
    fs::remove_all(folder);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) != 0) << c.name << ": status " << run.status;
    EXPECT_NE(run.output.find("must be started from the folder that holds content/"), std::string::npos)
      << c.name << ": " << run.output;
    EXPECT_EQ(found, std::set<std::string>(c.made.begin(), c.made.end())) << c.name;
  }
  unlink(script.c_str());
}

TEST(Program, AcceptsItsOptionsAnywhereAndIgnoresOthers)
{
  // The script marks two seconds of frames in the log; the test waits for it.
  std::string script = ::testing::TempDir() + "quorvik-editor-" + std::to_string(getpid()) + ".script";
  std::ofstream(script) << "at 120 log editor steady\n";
  ProgramRun run = RunProgramFor({"-unknown", "-novsync", "-editor", "-inputscript", script, "-console"},
                                 std::chrono::milliseconds(0), false, std::string(), "editor steady");
  unlink(script.c_str());
  ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
  EXPECT_NE(run.output.find("editor steady"), std::string::npos) << run.output;
  // The option it does not know is named, once.
  EXPECT_EQ(TestSupport::CountOf(run.output, "quorvik has no option -unknown; it is left out"), 1u) << run.output;
  // The editor loads no level on its own.
  EXPECT_EQ(run.output.find("Level Intro"), std::string::npos) << run.output;
}

// A log reader that goes away (`quorvik | head`) never stops the game: the
// broken pipe is ignored and the failed log writes are dropped.
TEST(Program, RunsOnWhenItsLogReaderIsGone)
{
  // Run beside a content folder that holds only an empty interface script,
  // so the program logs plenty: every level, texture and script is missing.
  namespace fs = std::filesystem;
  const fs::path bare = fs::path(::testing::TempDir()) / ("quorvik-barecontent-" + std::to_string(getpid()));
  fs::remove_all(bare);
  fs::create_directories(bare / "content/lua/engine/includes");
  std::ofstream((bare / "content/lua/engine/includes/interface.lua").string()) << "\n";
  ProgramRun run = RunProgramFor({}, std::chrono::milliseconds(1500), true, bare.string());
  fs::remove_all(bare);
  ASSERT_FALSE(WIFSIGNALED(run.status)) << "killed by signal " << WTERMSIG(run.status);
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

TEST(CommandLine, OptionsSetTheirFlags)
{
  struct Case
  {
    std::vector<std::string> args;
    bool editor;
    bool vsync;
    bool frameRateLog = false;
  };
  const Case cases[] = {
    {{"quorvik"}, false, true},
    {{"quorvik", "-editor"}, true, true},
    {{"quorvik", "-x", "-novsync", "-editor"}, true, false},
    {{"quorvik", "-Editor", "-NOVSYNC", "editor"}, false, true},  // exact and case-sensitive
    {{"quorvik", "-novsync", "-debug"}, false, false, true},
    {{"quorvik", "-Debug"}, false, true, false},
  };
  for (const Case &c : cases)
  {
    g_EditorMode = false;
    g_VSync = true;
    std::vector<std::string> args = c.args;
    std::vector<char *> argv;
    for (std::string &arg : args)
      argv.push_back(arg.data());
    Engine *engine = CreateEngine(static_cast<int>(argv.size()), argv.data());
    TestSupport::SendStatisticsAway(*engine);
    EXPECT_EQ(g_EditorMode, c.editor) << args.size();
    EXPECT_EQ(g_VSync, c.vsync) << args.size();
    EXPECT_EQ(engine->m_frameRateLog.m_enabled, c.frameRateLog) << args.back();
    ASSERT_NE(engine->m_window->GetHandle(), nullptr);
    // Full screen outside the editor: the window takes the desktop's size.
    EXPECT_EQ(engine->m_window->m_width, c.editor ? 1600 : 1920);
    engine->Shutdown();
    delete engine;
  }
  g_EditorMode = false;
  g_VSync = true;
  g_DebugKeys = false;
}
