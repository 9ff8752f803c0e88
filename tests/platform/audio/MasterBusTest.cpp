#include <gtest/gtest.h>

#include "platform/audio/MasterBus.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

using Platform::Audio::Internal::MasterBus;

namespace
{
  constexpr int kRate = 44100;
  constexpr int kPass = 1024;  // frames of one pass of the mixer
  constexpr int kCeilingSample = static_cast<int>(MasterBus::kCeiling * 32768.0f + 0.5f);

  // A stereo square wave at the given share of full scale.
  std::vector<int16_t> Square(int frames, float level, double hz = 1000.0)
  {
    std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
    for (int f = 0; f < frames; ++f)
    {
      const bool high = std::fmod(f * hz / kRate, 1.0) < 0.5;
      const auto value = static_cast<int16_t>(std::lround((high ? 1.0 : -1.0) * level * 32767.0));
      samples[2 * f] = samples[2 * f + 1] = value;
    }
    return samples;
  }

  struct Source
  {
    Source() = default;
    Source(std::vector<int16_t> s, float g = 1.0f) : samples(std::move(s)), gain(g) {}
    std::vector<int16_t> samples;
    float gain = 1.0f;
    MasterBus::Cursor cursor;
  };

  // Runs whole passes of the mixer over the sources, each handed to the bus in
  // `pieces` pieces (as a looping sample reaches its end within a pass), over a
  // stream that holds `music`; returns what the bus wrote.
  std::vector<int16_t> Mix(MasterBus &bus, std::vector<Source> &sources, const std::vector<int16_t> &music,
                           int pieces = 1)
  {
    const size_t total = music.size();
    std::vector<int16_t> out;
    for (size_t at = 0; at + kPass * 2 <= total; at += kPass * 2)
    {
      std::vector<int16_t> stream(music.begin() + at, music.begin() + at + kPass * 2);
      for (Source &source : sources)
      {
        const int piece = kPass * 2 / pieces;
        for (int p = 0; p < pieces; ++p)
        {
          std::vector<int16_t> copy(source.samples.begin() + at + p * piece,
                                    source.samples.begin() + at + (p + 1) * piece);
          bus.AddChannel(source.cursor, copy.data(), piece, source.gain);
          EXPECT_TRUE(std::all_of(copy.begin(), copy.end(), [](int16_t s) { return s == 0; }))
            << "the mixer is left only silence to add";
        }
      }
      bus.Finish(stream.data(), kPass * 2);
      out.insert(out.end(), stream.begin(), stream.end());
    }
    return out;
  }

  int Peak(const std::vector<int16_t> &samples, size_t from = 0, size_t to = SIZE_MAX)
  {
    int peak = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i)
      peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
  }
}

// Two full-scale beeps at once and the same over the music: the sum never
// reaches full scale, stays at the ceiling rather than falling away, and the
// channels' pieces land where they belong in their pass however many there are.
TEST(MasterBus, LoudSoundsTogetherStayUnderFullScaleAndLoud)
{
  const int frames = kPass * 20;
  struct Case
  {
    const char *name;
    float music;
    int pieces;
  };
  for (const Case &c : {Case{"two beeps", 0.0f, 1}, Case{"two beeps over music", 0.7f, 1},
                        Case{"in two pieces a pass", 0.7f, 2}})
  {
    MasterBus bus;
    bus.Reset(kRate, 2);
    std::vector<Source> sources{{Square(frames, 1.0f)}, {Square(frames, 1.0f)}};
    const std::vector<int16_t> music = c.music > 0.0f ? Square(frames, c.music, 110.0) : Square(frames, 0.0f);
    const std::vector<int16_t> out = Mix(bus, sources, music, c.pieces);
    ASSERT_EQ(out.size(), static_cast<size_t>(frames) * 2) << c.name;
    EXPECT_LE(Peak(out), kCeilingSample) << c.name;
    EXPECT_GE(Peak(out), kCeilingSample - 1) << c.name;
    // The beeps are square waves: after the first pass nearly every sample is
    // still well above a third of the ceiling, not pushed down by a gain that
    // stays low.
    const size_t loud = std::count_if(out.begin() + kPass * 2, out.end(),
                                      [](int16_t s) { return std::abs(s) > kCeilingSample / 3; });
    EXPECT_GT(loud, (out.size() - kPass * 2) * 9 / 10) << c.name;
  }
}

// What fits under the ceiling passes untouched: the sum is exact, with the
// channel's gain applied as the mixer's volume would be.
TEST(MasterBus, AQuietMixPassesUnchanged)
{
  const int frames = kPass * 4;
  MasterBus bus;
  bus.Reset(kRate, 2);
  std::vector<Source> sources{{Square(frames, 0.3f), 1.0f}, {Square(frames, 0.4f, 300.0), 0.5f}};
  const std::vector<int16_t> music = Square(frames, 0.2f, 110.0);
  const std::vector<int16_t> out = Mix(bus, sources, music);
  ASSERT_EQ(out.size(), music.size());
  int worst = 0;
  for (size_t i = 0; i < out.size(); ++i)
  {
    const double expected = music[i] + sources[0].samples[i] + 0.5 * sources[1].samples[i];
    worst = std::max(worst, static_cast<int>(std::lround(std::fabs(out[i] - expected))));
  }
  EXPECT_LE(worst, 1);
  EXPECT_FLOAT_EQ(bus.Gain(), 1.0f);
}

// After a loud moment the gain comes back: a quiet sound that follows a burst
// is at its own level again within a fraction of a second.
TEST(MasterBus, TheGainRecoversAfterABurst)
{
  const int burst = kPass * 4, quiet = kPass * 40;
  MasterBus bus;
  bus.Reset(kRate, 2);
  std::vector<int16_t> loud = Square(burst, 1.0f), soft = Square(quiet, 0.25f);
  std::vector<Source> sources(2);
  for (Source &source : sources)
  {
    source.samples = loud;
    source.samples.insert(source.samples.end(), soft.begin(), soft.end());
  }
  const std::vector<int16_t> out = Mix(bus, sources, Square(burst + quiet, 0.0f));
  EXPECT_LT(bus.Gain(), 1.0f + 1e-6f);
  EXPECT_GT(bus.Gain(), 0.99f);
  // The last half second holds the two quiet sounds summed, at 0.5 of full scale.
  EXPECT_NEAR(Peak(out, out.size() - kRate), 0.5 * 32767, 0.01 * 32767);
}
