/*
 * Runs the audio functions published to Lua against a real audio system and checks that what a
 * script sets arrives in the channel groups. The fixture writes the standard folder, a test calls
 * Start if it wants a system, and Publish then makes a Lua state with the functions on it.
 * Expressions go through Eval and Number, and the answers are compared with the groups' own volume
 * and pause state. One test leaves Start out to see how the functions behave with no system.
 */
#include "systems/audio/AudioFixture.h"
#include "support/LuaEval.h"

#include "modules/lua/interface/LuaInterface.h"
#include "systems/audio/AudioLua.h"

#include <lua5.2/lua.hpp>

#include <cstdlib>
#include <functional>
#include <string>

using namespace AudioTest;
using Framework::g_AudioMasterGroup;
using namespace Platform::Audio;

namespace
{
  // Returns all of stdout followed by all of stderr, not in the order they were written.
  // GoogleTest allows one capture of a stream at a time, so the body must not call Captured
  // itself.
  std::string Captured(const std::function<void()> &body)
  {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    body();
    std::string out = testing::internal::GetCapturedStdout();
    return out + testing::internal::GetCapturedStderr();
  }

  // A started Lua state with the audio functions published on it, over a
  // running audio system (or none, for the cases that need its absence).
  class AudioScripts : public AudioSystemTest
  {
  protected:
    void SetUp() override
    {
      AudioSystemTest::SetUp();
      WriteStandardFolder(m_folder);
    }

    void Publish()
    {
      Captured([this] { L = Framework::LuaInterface::CreateState(); });
      ASSERT_NE(L, nullptr);
      Framework::PublishAudioFunctions(L);
    }

    void TearDown() override
    {
      // The Lua state closes first, while the audio system its functions act on is still up.
      Framework::LuaInterface::CloseState(L);
      AudioSystemTest::TearDown();
    }

    std::string Eval(const std::string &expression) { return Framework::Testing::LuaEval(L, expression); }
    double Number(const std::string &expression) { return Framework::Testing::LuaNumber(L, expression); }

    lua_State *L = nullptr;
  };

  struct VolumeCase
  {
    const char *given;
    float stored;
  };
}

TEST_F(AudioScripts, VolumesFromScriptsAreClampedAndReadBack)
{
  Start();
  Publish();
  ChannelGroup busGroup;
  ASSERT_EQ(m_audio->GetBus().GetChannelGroup(&busGroup), OK);
  struct Volume
  {
    const char *name;
    // A function rather than a stored group, so the group is fetched at the moment of the check.
    std::function<ChannelGroup()> group;
  };
  const Volume volumes[] = {
    {"Master", [] { return g_AudioMasterGroup; }},
    {"Music", [this] { return m_audio->GetMusicGroup(); }},
    {"SFX", [this] { return m_audio->GetSFXGroup(); }},
  };
  // Values outside 0 to 1 land on the nearer end: 1.5 and 100 give 1, -2 gives 0. The expected
  // values are exact in binary, so the float and double comparisons need no tolerance.
  const VolumeCase cases[] = {{"1.5", 1.0f}, {"-2", 0.0f}, {"0.25", 0.25f}, {"0", 0.0f}, {"1", 1.0f}, {"100", 1.0f}};
  for (const Volume &volume : volumes)
  {
    std::string setter = std::string("engine.Set") + volume.name + "Volume";
    std::string getter = std::string("engine.Get") + volume.name + "Volume()";
    for (const VolumeCase &c : cases)
    {
      Eval(setter + "(" + c.given + ")");
      EXPECT_EQ(Number(getter), c.stored) << setter << "(" << c.given << ")";
      float applied = -1.0f;
      ASSERT_EQ(volume.group().GetVolume(&applied), OK);
      EXPECT_EQ(applied, c.stored) << setter << "(" << c.given << ")";
    }
    // Not a number leaves the volume where it was.
    Eval(setter + "(0.5)");
    // In Lua 0/0 is NaN, which compares false with both bounds. Starting from 0.5 tells an ignored
    // call from one that ended at 0 or 1.
    Captured([&] { Eval(setter + "(0/0)"); });
    EXPECT_EQ(Number(getter), 0.5) << setter;
  }
  float bus = -1.0f;
  // The Music round left its volume at 0.5, and the SFX round after it must not have changed that.
  ASSERT_EQ(busGroup.GetVolume(&bus), OK);  // the bus follows the music volume
  EXPECT_EQ(bus, 0.5f);
}

TEST_F(AudioScripts, PauseAllPausesAndResumesTheMasterGroup)
{
  Start();
  Publish();
  Framework::SoundInstance loop;
  // Looped, so the sound cannot run out during the checks and a drop in audibility comes from the
  // pause.
  loop.m_mode = Framework::SoundInstance::MODE_LOOPED;
  ASSERT_TRUE(m_audio->Play("music_loop", &loop));
  Update();
  for (bool paused : {true, false, true, false})
  {
    Eval(std::string("audio.PauseAll(") + (paused ? "true" : "false") + ")");
    // Starts as the opposite of what is expected, so a GetPaused that wrote nothing would fail the
    // check.
    bool state = !paused;
    ASSERT_EQ(g_AudioMasterGroup.GetPaused(&state), OK);
    EXPECT_EQ(state, paused);
    Channel channel;
    ASSERT_EQ(m_audio->GetLowLevelSystem().GetChannel(loop.m_channelIndex, &channel), OK);
    float audibility = -1.0f;
    ASSERT_EQ(channel.GetAudibility(&audibility), OK);
    EXPECT_EQ(audibility > 0.0f, !paused);
  }
  EXPECT_TRUE(m_audio->StopSound(&loop));
}

TEST_F(AudioScripts, WithoutAnAudioSystemGettersAnswerZeroAndSettersDoNothing)
{
  ASSERT_EQ(Framework::g_Audio, nullptr);
  Publish();
  // LuaEval wraps the call in tostring, which raises an error when given no value, so a setter
  // that returned nothing would fail here too.
  for (const char *call : {"engine.SetMasterVolume(0.5)", "engine.SetMusicVolume(0.5)", "engine.SetSFXVolume(0.5)",
                           "audio.PauseAll(true)"})
    EXPECT_EQ(Eval(call).find("<error"), std::string::npos) << call;
  for (const char *getter : {"engine.GetMasterVolume()", "engine.GetMusicVolume()", "engine.GetSFXVolume()"})
    EXPECT_EQ(Number(getter), 0.0) << getter;
  // Each of these was called once above, so one line is expected from each.
  EXPECT_EQ(m_log.Count("engine.SetMusicVolume: there is no audio system"), 1) << m_log.Text();
  EXPECT_EQ(m_log.Count("audio.PauseAll: there is no audio system"), 1) << m_log.Text();
}
