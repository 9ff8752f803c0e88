#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

// The soak's verdict on memory (tools/soak-judge.sh) fed series of samples
// taken every 10 s over a 30-minute run.
namespace
{
  struct Verdict
  {
    bool passed = false;
    std::string output;
  };

  Verdict Judge(const std::function<double(double)> &kilobytesAt, int samples, int limit = 512)
  {
    const std::string series = ::testing::TempDir() + "quorvik-soak-" + std::to_string(getpid()) + ".txt";
    {
      std::ofstream out(series);
      for (int i = 0; i < samples; ++i)
      {
        const double seconds = 11.0 + 10.0 * i;
        out << seconds << ' ' << static_cast<long>(std::lround(kilobytesAt(seconds))) << '\n';
      }
    }
    const std::string command = "bash -c '. \"" QUORVIK_SOURCE_DIR "/tools/soak-judge.sh\" && soak_judge " +
                                std::to_string(limit) + "' < \"" + series + "\" 2>&1";
    Verdict verdict;
    if (std::FILE *pipe = popen(command.c_str(), "r"))
    {
      char buffer[256];
      while (std::fgets(buffer, sizeof(buffer), pipe))
        verdict.output += buffer;
      const int status = pclose(pipe);
      verdict.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    unlink(series.c_str());
    return verdict;
  }

  // Each match loads its level again: memory rises and falls by a few
  // megabytes every 90 s whatever the trend.
  double MatchSwing(double seconds) { return 3000.0 * std::sin(seconds * 2.0 * M_PI / 90.0); }

  // Shaped after a recorded flat run: 294.7 MB 11 s in, 320 MB at 137 s as
  // the first loads end, then a slow approach to 327.3 MB at 20 minutes and
  // 327.6 MB at 30.
  double FlatAfterWarmUp(double seconds)
  {
    if (seconds < 137.0)
      return 294700.0 + (320000.0 - 294700.0) * (seconds - 11.0) / 126.0;
    if (seconds < 1200.0)
      return 320000.0 + 7300.0 * (1.0 - std::exp(-(seconds - 137.0) / 250.0)) / (1.0 - std::exp(-1063.0 / 250.0));
    return 327300.0 + 300.0 * (seconds - 1200.0) / 600.0;
  }
}

TEST(SoakJudge, PassesAFlatRunAndFailsAGrowingOne)
{
  struct Case
  {
    const char *name;
    std::function<double(double)> kilobytesAt;
    int samples;
    bool passes;
  };
  const Case cases[] = {
    // 11% above the sample 11 s in at the end, yet flat for the last 20 minutes.
    {"flat after the warm-up", &FlatAfterWarmUp, 180, true},
    {"flat with each match's swing", [](double s) { return FlatAfterWarmUp(s) + MatchSwing(s); }, 180, true},
    {"a leak of 1 MB a minute from the start", [](double s) { return 300000.0 + 1000.0 * s / 60.0; }, 180, false},
    {"a leak of 1.5 MB a minute from 20 minutes on, under the swing",
     [](double s) { return FlatAfterWarmUp(s) + MatchSwing(s) + (s > 1200.0 ? 1500.0 * (s - 1200.0) / 60.0 : 0.0); },
     180, false},
    {"a leak of 1 MB a minute in a short run", [](double s) { return 300000.0 + 1000.0 * s / 60.0; }, 12, false},
    {"too short to judge", &FlatAfterWarmUp, 3, false},
  };
  for (const Case &c : cases)
  {
    const Verdict verdict = Judge(c.kilobytesAt, c.samples);
    EXPECT_EQ(verdict.passed, c.passes) << c.name << ":\n" << verdict.output;
    EXPECT_NE(verdict.output.find(c.passes ? "kB a minute" : "Soak failed"), std::string::npos)
      << c.name << ":\n" << verdict.output;
  }
}
