// The game's own frame rate, read from the real program: `quorvik -debug` logs
// its frame rate every five seconds (pictures a second, and how a picture's
// milliseconds split into the systems' update, the drawing and the wait for
// the next frame to be due). Two screens are measured, each in a program of
// its own on its own frame clock:
//   - the title (the program as it starts);
//   - a round in play: `-arena` with the pad bot on every pad, measured once
//     the level's slot machine has picked the round and the robots play.
// Beside the game's figures: the main thread's processor time a frame (the
// rest of a frame it waits, mostly on the software rasteriser's threads) and
// the cores the whole program used, read from /proc over the same stretch,
// and the machine's load, and the program's own line on how its allocator
// was set up.
// The program makes its allocator call (KeepFreedMemory) first thing in its
// main(), whatever the benchmark's environment says: the frame rates here
// are always with the heap settings. QUORVIK_BENCH_WITHOUT_HEAP_SETTINGS
// leaves the call out of the benchmark programs only, and none of their
// frames is timed here; the game reads no switch to leave it out, and
// glibc's tunables cannot stand in for one, since its mallopt overrides them.
//
// Goal: a round in play at 40 fps or more on an idle 8-core machine. The
// title has no peer: LÖVE drawing its two lines alone fills far less of the
// screen than ours, and over a lit scene far more, so neither did its work.
// Run from the source root under Xvfb with Mesa's software GL and SDL's dummy
// audio driver; the program plays in a temporary folder that links to the
// source root's content.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/StopChild.h"

extern char **environ;

namespace
{
  namespace fs = std::filesystem;

  // Both screens together take a few minutes at most even on a loaded
  // machine; a run that reaches nothing by then is reported and left.
  constexpr std::chrono::minutes kLimit{10};

  struct Figures
  {
    int reports = 0;
    double fps = 0.0, frameMs = 0.0, updateMs = 0.0, drawMs = 0.0, betweenMs = 0.0;
    double mainCpuMs = 0.0, cores = 0.0;
    std::string heap = "the program logged no line on its allocator";
    bool ok() const { return reports > 0; }
  };

  fs::path GameBinary()
  {
    // bench/bench_gamefps sits one folder below the program.
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return self.parent_path().parent_path() / "quorvik";
  }

  // Processor ticks (user + system) of a process or one of its threads.
  long long Ticks(const std::string &statFile)
  {
    std::ifstream in(statFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos)
      return 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size() && fields.size() < 13)
    {
      size_t end = text.find(' ', at);
      fields.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    if (fields.size() < 13)
      return 0;
    return std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str());
  }

  // Runs the game with the options in a fresh folder; after the line that
  // contains `from` (or from the start when it is empty) skips the first
  // frame-rate report, which began before it, and averages the next `count`.
  Figures Measure(const std::vector<std::string> &options, const std::string &script, const std::string &from,
                  int count)
  {
    Figures figures;
    fs::path binary = GameBinary();
    std::error_code error;
    if (!fs::exists(binary, error) || !fs::is_directory("content", error))
    {
      std::fprintf(stderr, "gamefps: needs %s and ./content (run from the source root)\n", binary.c_str());
      return figures;
    }
    fs::path root = fs::temp_directory_path() / ("quorvik-gamefps-" + std::to_string(getpid()));
    fs::remove_all(root, error);
    fs::create_directories(root / "metrics");
    fs::create_directories(root / "screenshots");
    fs::create_symlink(fs::absolute("content"), root / "content");
    std::vector<std::string> args{binary.string(), "-debug", "-screenshots", (root / "screenshots").string()};
    args.insert(args.end(), options.begin(), options.end());
    if (!script.empty())
    {
      std::ofstream(root / "gamefps.script") << script;
      args.push_back("-inputscript");
      args.push_back((root / "gamefps.script").string());
    }
    std::vector<char *> argv;
    for (std::string &arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
      return figures;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, root.c_str());
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0)
    {
      close(out[0]);
      return figures;
    }
    std::FILE *log = fdopen(out[0], "r");
    const std::string process = "/proc/" + std::to_string(pid) + "/stat";
    const std::string mainThread = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat";
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    auto deadline = std::chrono::steady_clock::now() + kLimit;
    bool counting = from.empty();
    int seen = 0;
    long long mainStart = 0, processStart = 0;
    auto stretchStart = std::chrono::steady_clock::now();
    char line[1024];
    while (std::chrono::steady_clock::now() < deadline && std::fgets(line, sizeof line, log))
    {
      if (const char *memory = std::strstr(line, "Memory: "))
      {
        figures.heap = memory;
        while (!figures.heap.empty() && (figures.heap.back() == '\n' || figures.heap.back() == '\r'))
          figures.heap.pop_back();
      }
      if (!counting)
      {
        counting = std::strstr(line, from.c_str()) != nullptr;
        continue;
      }
      const char *rate = std::strstr(line, "Frame rate: ");
      double fps, frame, update, draw, between;
      if (!rate || std::sscanf(rate, "Frame rate: %lf fps, %lf ms a frame (update %lf ms, draw %lf ms, between %lf ms",
                               &fps, &frame, &update, &draw, &between) != 5)
        continue;
      if (seen++ == 0)
      {
        // The stretch measured starts here.
        mainStart = Ticks(mainThread);
        processStart = Ticks(process);
        stretchStart = std::chrono::steady_clock::now();
        continue;
      }
      figures.fps += fps;
      figures.frameMs += frame;
      figures.updateMs += update;
      figures.drawMs += draw;
      figures.betweenMs += between;
      if (++figures.reports == count)
        break;
    }
    if (figures.ok())
    {
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stretchStart).count();
      double mainCpu = (Ticks(mainThread) - mainStart) / tick;
      double processCpu = (Ticks(process) - processStart) / tick;
      double n = figures.reports;
      figures.fps /= n;
      figures.frameMs /= n;
      figures.updateMs /= n;
      figures.drawMs /= n;
      figures.betweenMs /= n;
      figures.mainCpuMs = seconds > 0.0 ? mainCpu * 1000.0 / (seconds * figures.fps) : 0.0;
      figures.cores = seconds > 0.0 ? processCpu / seconds : 0.0;
    }
    TestSupport::StopChild(pid, std::chrono::seconds(30));
    std::fclose(log);
    fs::remove_all(root, error);
    return figures;
  }

  double Load()
  {
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
  }

  void Report(benchmark::State &state, const Figures &figures)
  {
    const char *without = std::getenv("QUORVIK_BENCH_WITHOUT_HEAP_SETTINGS");
    if (without && *without)
      std::printf("QUORVIK_BENCH_WITHOUT_HEAP_SETTINGS does not reach the program: it keeps its heap settings\n");
    std::printf("the program's own line: %s\n", figures.heap.c_str());
    state.counters["fps"] = figures.fps;
    state.counters["frame_ms"] = figures.frameMs;
    state.counters["update_ms"] = figures.updateMs;
    state.counters["draw_ms"] = figures.drawMs;
    state.counters["between_ms"] = figures.betweenMs;
    state.counters["main_cpu_ms"] = figures.mainCpuMs;
    state.counters["cores"] = figures.cores;
    state.counters["load"] = Load();
  }

  void BM_TitleFrame(benchmark::State &state)
  {
    for (auto _ : state)
    {
      Figures title = Measure({}, "", "", 2);
      if (!title.ok())
      {
        state.SkipWithError("the title logged no frame rate");
        return;
      }
      state.SetIterationTime(title.frameMs / 1000.0);
      Report(state, title);
      const double work = title.updateMs + title.drawMs;
      state.counters["work_ms"] = work;
      std::printf("title: ours %.1f fps, %.2f ms a frame, work %.2f ms (update %.2f, draw %.2f); load %.1f\n",
                  title.fps, title.frameMs, work, title.updateMs, title.drawMs, Load());
    }
  }

  void BM_RoundFrame(benchmark::State &state)
  {
    // The robots play from about 760 steps after the slot machine drops in.
    const std::string script = "first LevelSlotMachine 850 log gamefps: round in play\n";
    for (auto _ : state)
    {
      Figures round = Measure({"-arena"}, script, "gamefps: round in play", 2);
      if (!round.ok())
      {
        state.SkipWithError("the round logged no frame rate");
        return;
      }
      state.SetIterationTime(round.frameMs / 1000.0);
      Report(state, round);
      std::printf("round: %.1f fps, %.2f ms a frame (update %.2f, draw %.2f, between %.2f); main thread on a "
                  "processor %.2f ms a frame, waiting %.2f; %.2f cores; load %.1f\n",
                  round.fps, round.frameMs, round.updateMs, round.drawMs, round.betweenMs, round.mainCpuMs,
                  round.frameMs - round.mainCpuMs, round.cores, Load());
    }
  }
}

BENCHMARK(BM_TitleFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
