#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Framework::EndToEnd
{
  // A working folder for the real program: the shipped content linked in,
  // with the folders the program writes to ("metrics", "screenshots").
  class GameFolder
  {
  public:
    explicit GameFolder(const std::string &tag);
    ~GameFolder();
    GameFolder(const GameFolder &) = delete;
    GameFolder &operator=(const GameFolder &) = delete;

    const std::filesystem::path &Root() const { return m_root; }
    std::filesystem::path Path(const std::string &relative) const { return m_root / relative; }
    // The statistics files the program wrote, oldest first.
    std::vector<std::filesystem::path> StatisticsFiles() const;

  private:
    std::filesystem::path m_root;
  };

  struct GameRun
  {
    bool started = false;
    bool reached = false;   // the log met the condition before the time ran out
    bool exited = false;    // ended by itself after SIGTERM, within the grace time
    int status = -1;        // as waitpid gives it
    double seconds = 0.0;   // from start to exit
    std::string log;
  };

  // Runs the program (under SDL's dummy audio) in the folder with the
  // options; once the log meets the condition (or the time is out, or the
  // program has ended) it sends SIGTERM and waits for the exit.
  GameRun RunGame(const GameFolder &folder, const std::vector<std::string> &options,
                  const std::function<bool(const std::string &log)> &done, std::chrono::seconds timeLimit,
                  std::chrono::seconds exitGrace = std::chrono::seconds(120));

  // Lines of the log that tell of a fault: type errors of named events,
  // failed checks ("file(line) : ..."), Lua errors and sanitizer reports.
  std::vector<std::string> FaultLines(const std::string &log);

  // The source tree's file.
  std::filesystem::path SourcePath(const std::string &relative);
}
