#include "systems/audio/AudioFixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

using namespace AudioTest;
using Framework::SoundInstance;

namespace
{
  // What SDL's disk driver wrote: the device's 16-bit stereo samples.
  struct MixFigures
  {
    size_t samples = 0;
    size_t fullScale = 0;      // samples at either end of the 16-bit range
    size_t longestRun = 0;     // of full-scale samples in a row, in one channel
    int peak = 0;              // the loudest sample's magnitude
  };

  MixFigures Measure(const std::string &path)
  {
    MixFigures figures;
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t count = bytes.size() / 2;
    size_t run[2] = {0, 0};
    for (size_t i = 0; i < count; ++i)
    {
      int16_t sample;
      std::memcpy(&sample, bytes.data() + 2 * i, 2);
      const bool full = sample == INT16_MAX || sample == INT16_MIN;
      figures.fullScale += full;
      size_t &inChannel = run[i % 2];
      inChannel = full ? inChannel + 1 : 0;
      figures.longestRun = std::max(figures.longestRun, inChannel);
      figures.peak = std::max(figures.peak, std::abs(static_cast<int>(sample)));
    }
    figures.samples = count;
    return figures;
  }

  // Sets an environment variable for the test's length and puts the old value back.
  class ScopedEnvironment
  {
  public:
    ScopedEnvironment(const char *name, const std::string &value) : m_name(name)
    {
      if (const char *old = std::getenv(name))
        m_old = old;
      setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
      if (m_old)
        setenv(m_name, m_old->c_str(), 1);
      else
        unsetenv(m_name);
    }

  private:
    const char *m_name;
    std::optional<std::string> m_old;
  };

  // The game's real sounds, made by the build's sound generator into the
  // test's own folder, played on SDL's disk driver, which writes the mix to a
  // file at the pace of a sound card.
  class MixLevelTest : public AudioSystemTest
  {
  protected:
    void SetUp() override
    {
      // The generator is built with the program, in the build's tool folder.
      const std::filesystem::path soundgen =
        std::filesystem::path(QUORVIK_BINARY).parent_path() / "tools" / "soundgen" / "soundgen";
      const std::string generate = "'" + soundgen.string() + "' '" + m_folder.Path().string() + "' > /dev/null";
      ASSERT_EQ(std::system(generate.c_str()), 0) << generate;
      // The loose files need no bank; the list of banks may be empty.
      WriteText(m_folder / "GUIDs.txt", "");
      m_output = m_outputFolder / "mix.raw";
      m_driver.emplace("SDL_AUDIODRIVER", "disk");
      m_file.emplace("SDL_DISKAUDIOFILE", m_output);
      Start();
    }
    void TearDown() override
    {
      AudioSystemTest::TearDown();
      m_file.reset();
      m_driver.reset();
    }

    // Updates the system until only the given number of sounds still play.
    bool PlayOut(int remaining)
    {
      return PumpUntil([this] { Update(); }, [&] { return Playing() <= remaining; }, 600.0);
    }

    TempFolder m_outputFolder;
    std::string m_output;
    std::optional<ScopedEnvironment> m_driver, m_file;
  };
}

// The last seconds of a round beep twice at once over the music while a
// number sweeps in. The mix stays under full scale throughout and is still loud.
TEST_F(MixLevelTest, TheFinalCountdownsSoundsTogetherDoNotClip)
{
  SoundInstance music(0.5f);
  music.m_mode = SoundInstance::MODE_LOOPED;
  music.m_music = true;
  ASSERT_TRUE(m_audio->Play("quelm", &music));
  Update();
  ASSERT_TRUE(PumpUntil([this] { Update(); }, [this] { return Playing() == 1; }, 600.0));
  for (int pass = 0; pass < 2; ++pass)
  {
    SoundInstance beep, echo, swoosh;
    ASSERT_TRUE(m_audio->Play("three_quick_beeps", &beep));
    ASSERT_TRUE(m_audio->Play("three_quick_beeps", &echo));
    ASSERT_TRUE(m_audio->Play("swoosh_medium", &swoosh));
    Update();
    // All three start in that update; a later one may already have seen the
    // shortest end on a slow machine.
    ASSERT_EQ(Playing(), 4);
    ASSERT_TRUE(PlayOut(1));
  }
  EXPECT_TRUE(m_audio->StopSound(&music));
  m_audio->Shutdown();
  m_audio.reset();

  const MixFigures figures = Measure(m_output);
  // Two passes of the sounds, some 0.9 s of stereo at 44.1 kHz at the least.
  ASSERT_GT(figures.samples, 70000u);
  EXPECT_EQ(figures.fullScale, 0u) << "share " << static_cast<double>(figures.fullScale) / figures.samples;
  EXPECT_EQ(figures.longestRun, 0u);
  EXPECT_GT(figures.peak, 24000) << "the beeps are still loud";
}
