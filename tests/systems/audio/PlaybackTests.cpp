/*
 * Plays sounds through a started audio system and checks what reaches the mixer: volumes, channel
 * groups, pausing, stopping, event parameters and the loops kept by SoundLoops. A SoundInstance
 * record carries the request into Play and brings back the channel index or event instance that
 * StopSound later uses. Starts and ends take effect over Update calls, so the tests update before
 * they count playing channels, or pump updates until the count is reached. The last tests cover
 * the error log, whose memory of the latest code is shared by all callers.
 */
#include "systems/audio/AudioFixture.h"

#include "components/audio/SoundLoops.h"
#include "engine/core/Message.h"
#include "systems/audio/FmodCheck.h"
#include "systems/audio/SoundEvent.h"

using namespace AudioTest;
using Framework::SoundInstance;
using Framework::SoundLoops;
using namespace Platform::Audio;

namespace
{
  // Tests on this fixture begin with the standard folder loaded and the system running. The folder
  // is written before Start because the start reads it.
  class PlaybackTest : public AudioSystemTest
  {
  protected:
    void SetUp() override
    {
      AudioSystemTest::SetUp();
      WriteStandardFolder(m_folder);
      Start();
    }
  };

  // A volume as handed in and the value that must be kept, in the range 0 to 1.
  struct PlaybackVolumeCase
  {
    float given;
    float stored;
  };
}

TEST_F(PlaybackTest, VolumesAreClampedStoredAndApplied)
{
  // Values outside the range move to the nearest end: 1.5 is kept as 1 and -2 as 0.
  const PlaybackVolumeCase cases[] = {{1.5f, 1.0f}, {-2.0f, 0.0f}, {0.25f, 0.25f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
  ChannelGroup busGroup;
  ASSERT_EQ(m_audio->GetBus().GetChannelGroup(&busGroup), OK);
  for (const PlaybackVolumeCase &c : cases)
  {
    // A volume can't be -1 here, so a GetVolume that wrote nothing would be noticed. Each setter
    // is checked twice, in the value the system stores and in the group the mixer uses.
    float applied = -1.0f;
    m_audio->SetMasterVolume(c.given);
    EXPECT_EQ(m_audio->GetMasterVolume(), c.stored) << c.given;
    ASSERT_EQ(Framework::g_AudioMasterGroup.GetVolume(&applied), OK);
    EXPECT_EQ(applied, c.stored);

    m_audio->SetMusicVolume(c.given);
    EXPECT_EQ(m_audio->GetMusicVolume(), c.stored) << c.given;
    ASSERT_EQ(m_audio->GetMusicGroup().GetVolume(&applied), OK);
    EXPECT_EQ(applied, c.stored);
    ASSERT_EQ(busGroup.GetVolume(&applied), OK);  // the bus follows the music volume
    EXPECT_EQ(applied, c.stored);

    m_audio->SetSFXVolume(c.given);
    EXPECT_EQ(m_audio->GetSFXVolume(), c.stored) << c.given;
    ASSERT_EQ(m_audio->GetSFXGroup().GetVolume(&applied), OK);
    EXPECT_EQ(applied, c.stored);
  }
  m_audio->SetSFXVolume(0.5f);
  // NaN compares false with both ends of a range, so an ordinary clamp may let it through. The
  // setter has to ignore it and keep the earlier 0.5.
  m_audio->SetSFXVolume(std::nanf(""));
  EXPECT_EQ(m_audio->GetSFXVolume(), 0.5f);
}

TEST_F(PlaybackTest, LoopedMusicPlaysInMusicAndEveryOneShotInSFX)
{
  struct Case
  {
    int mode;
    bool music;
    bool inMusicGroup;
  };
  // The music group needs both the loop mode and the music flag. A one-shot marked as music still
  // goes to SFX.
  const Case cases[] = {{SoundInstance::MODE_LOOPED, true, true},
                        {SoundInstance::MODE_LOOPED, false, false},
                        {SoundInstance::MODE_ONE_SHOT, true, false},
                        {SoundInstance::MODE_ONE_SHOT, false, false}};
  // The two groups get different volumes, so the audibility below also shows which one the sound
  // runs through.
  m_audio->SetMusicVolume(0.5f);
  m_audio->SetSFXVolume(0.25f);
  for (const Case &c : cases)
  {
    SoundInstance record(0.8f);
    record.m_mode = c.mode;
    record.m_music = c.music;
    ASSERT_TRUE(m_audio->Play("music_loop", &record));
    EXPECT_EQ(record.m_kind, SoundInstance::KIND_FILE);
    Channel channel = ChannelOf(record);
    ASSERT_FALSE(channel.IsNull());
    ChannelGroup group;
    ASSERT_EQ(channel.GetChannelGroup(&group), OK);
    EXPECT_EQ(group, c.inMusicGroup ? m_audio->GetMusicGroup() : m_audio->GetSFXGroup()) << c.mode << c.music;
    float audibility = 0.0f;
    ASSERT_EQ(channel.GetAudibility(&audibility), OK);
    // The record's volume is multiplied by its group's: 0.8 * 0.5 = 0.4 in music and 0.8 * 0.25 =
    // 0.2 in SFX.
    EXPECT_FLOAT_EQ(audibility, 0.8f * (c.inMusicGroup ? 0.5f : 0.25f));
    EXPECT_TRUE(m_audio->StopSound(&record));
    Update();
  }
  EXPECT_EQ(Playing(), 0);
}

TEST_F(PlaybackTest, WindowMessagesPauseAndResumeEverything)
{
  SoundInstance loop;
  loop.m_mode = SoundInstance::MODE_LOOPED;
  loop.m_music = true;
  ASSERT_TRUE(m_audio->Play("music_loop", &loop));
  SoundInstance shot;
  ASSERT_TRUE(m_audio->Play("Jump", &shot));
  // The window goes away before the sounds reach the mixer, so the one-shot
  // cannot run out before the pause lands, however slow the machine.
  Framework::Message deactivated(Framework::MSG_WINDOW_DEACTIVATED);
  m_audio->ReceiveMessage(&deactivated);
  Update();
  // Starts at 1 so that the 0 expected of a paused channel must come from the call.
  float audibility = 1.0f;
  ASSERT_EQ(ChannelOf(loop).GetAudibility(&audibility), OK);
  EXPECT_EQ(audibility, 0.0f);
  // A paused one-shot does not run out while the window is away.
  PumpFor([&] { Update(); }, 0.25);  // five lengths of the one-shot
  EXPECT_EQ(Playing(), 2);

  Framework::Message activated(Framework::MSG_WINDOW_ACTIVATED);
  m_audio->ReceiveMessage(&activated);
  // No update runs between the message and this check, so the resume has to act at once.
  ASSERT_EQ(ChannelOf(loop).GetAudibility(&audibility), OK);
  EXPECT_GT(audibility, 0.0f);
  // The one-shot may now run to its end, which leaves the loop as the only channel.
  EXPECT_TRUE(PumpUntil([&] { Update(); }, [&] { return Playing() == 1; }));

  m_audio->PauseAll(true);
  bool paused = false;
  ASSERT_EQ(Framework::g_AudioMasterGroup.GetPaused(&paused), OK);
  EXPECT_TRUE(paused);
  m_audio->PauseAll(false);
  EXPECT_TRUE(m_audio->StopSound(&loop));
}

TEST_F(PlaybackTest, UnknownNamePlaysNothingAndIsReportedOnce)
{
  SoundInstance record;
  EXPECT_FALSE(m_audio->Play("no_such_sound", &record));
  // The second request fails like the first but adds no line, so a sound requested again and again
  // can't flood the log.
  EXPECT_FALSE(m_audio->Play("no_such_sound", &record));
  // A known name without a record is refused too.
  EXPECT_FALSE(m_audio->Play("Jump", nullptr));
  EXPECT_EQ(m_log.Count("no_such_sound"), 1);
  EXPECT_EQ(Playing(), 0);
}

TEST_F(PlaybackTest, LoopedEventIsStoppedAndReleased)
{
  SoundInstance record;
  record.m_mode = SoundInstance::MODE_LOOPED;
  ASSERT_TRUE(m_audio->Play("Theme", &record));
  EXPECT_EQ(record.m_kind, SoundInstance::KIND_EVENT);
  // StopSound clears the handle in the record. This copy stays behind to show that the instance
  // itself is gone afterwards.
  const Studio::EventInstance instance = record.m_instance;
  ASSERT_TRUE(instance.IsValid());
  Update();
  Channel channel;
  ASSERT_EQ(instance.GetChannel(&channel), OK);
  // Reaching a later pass proves that the event really loops; a one-shot would have ended first.
  EXPECT_TRUE(PumpUntilLaterPass([&] { Update(); }, channel));
  EXPECT_EQ(Playing(), 1);
  EXPECT_TRUE(m_audio->StopSound(&record));
  EXPECT_TRUE(record.m_instance.IsNull());
  Update();
  EXPECT_FALSE(instance.IsValid());
  EXPECT_EQ(Playing(), 0);
  // Stopping the record again has nothing left to stop.
  EXPECT_TRUE(m_audio->StopSound(&record));
  EXPECT_EQ(m_log.Count("FMOD error!"), 0) << m_log.Text();
}

TEST_F(PlaybackTest, MissingEventParametersAreZeroUntilTheStartSetsThemAll)
{
  // The event has three parameters and only two values are given, so index 2 must read 0 while 0.3
  // and 0.6 arrive in order.
  float values[2] = {0.3f, 0.6f};
  SoundInstance record;
  record.m_mode = SoundInstance::MODE_LOOPED;
  record.m_parameters = values;
  record.m_parameterCount = 2;
  ASSERT_TRUE(m_audio->Play("Theme", &record));
  float value = -1.0f;
  ASSERT_EQ(record.m_instance.GetParameterValueByIndex(0, &value), OK);
  EXPECT_FLOAT_EQ(value, 0.3f);
  ASSERT_EQ(record.m_instance.GetParameterValueByIndex(1, &value), OK);
  EXPECT_FLOAT_EQ(value, 0.6f);
  ASSERT_EQ(record.m_instance.GetParameterValueByIndex(2, &value), OK);
  EXPECT_EQ(value, 0.0f);
  // The instance callback runs inside the update, as the instance starts.
  Update();
  // The callback sets all three to 1, over the values given by the record as well. Reading them
  // before the update is the only way to see the given ones.
  for (int i = 0; i < 3; ++i)
  {
    ASSERT_EQ(record.m_instance.GetParameterValueByIndex(i, &value), OK);
    EXPECT_EQ(value, 1.0f) << i;
  }
  EXPECT_TRUE(m_audio->StopSound(&record));
}

TEST_F(PlaybackTest, OneShotEventReleasesItselfWhenDone)
{
  SoundInstance record;
  ASSERT_TRUE(m_audio->Play("SFX/Jump", &record));
  // A one-shot event leaves no handle in the record, so the caller has nothing to stop or release.
  EXPECT_TRUE(record.m_instance.IsNull());
  Update();
  EXPECT_EQ(Playing(), 1);
  EXPECT_TRUE(PumpUntil([&] { Update(); }, [&] { return Playing() == 0; }));
  // With no handle to ask, the event's description is used to count the instances still alive;
  // none may remain after the sound has ended.
  Studio::EventDescription description =
    dynamic_cast<Framework::SoundEvent *>(m_audio->FindSound("SFX/Jump"))->GetDescription();
  int instances = -1;
  ASSERT_EQ(description.GetInstanceCount(&instances), OK);
  EXPECT_EQ(instances, 0);
}

TEST_F(PlaybackTest, FinishedOneShotFileEndsItsChannel)
{
  SoundInstance record;
  ASSERT_TRUE(m_audio->Play("blip", &record));
  EXPECT_GE(record.m_channelIndex, 0);
  EXPECT_TRUE(PumpUntil([&] { Update(); }, [&] { return Playing() == 0; }));
  // The record is not told that its sound ended and may still hold the old index, so the lookup
  // must find no channel for it.
  EXPECT_TRUE(ChannelOf(record).IsNull());
  EXPECT_EQ(m_log.Count("FMOD error!"), 0) << m_log.Text();
}

TEST_F(PlaybackTest, StaleIndexNeverStopsAnotherRecordsLoop)
{
  SoundInstance shot;
  ASSERT_TRUE(m_audio->Play("blip", &shot));
  EXPECT_TRUE(PumpUntil([&] { Update(); }, [&] { return Playing() == 0; }));
  SoundInstance loop;
  loop.m_mode = SoundInstance::MODE_LOOPED;
  ASSERT_TRUE(m_audio->Play("music_loop", &loop));
  // The test means something only if both records hold the same index, so it stops here when the
  // index was not reused.
  ASSERT_EQ(loop.m_channelIndex, shot.m_channelIndex);  // the freed index is reused
  // Stopping a finished sound succeeds without touching the loop. The index alone therefore can't
  // decide what to stop.
  EXPECT_TRUE(m_audio->StopSound(&shot));
  Update();
  EXPECT_EQ(Playing(), 1);
  EXPECT_TRUE(m_audio->StopSound(&loop));
  Update();
  EXPECT_EQ(Playing(), 0);
}

TEST_F(PlaybackTest, DebugDataCountsChannelsAndMemory)
{
  SoundInstance a, b;
  ASSERT_TRUE(m_audio->Play("blip", &a));
  ASSERT_TRUE(m_audio->Play("Jump", &b));
  auto *data = static_cast<Framework::AudioDebugData *>(m_audio->GetDebugData());
  ASSERT_NE(data, nullptr);
  // Both channels are counted straight after Play, with no update in between.
  EXPECT_EQ(data->m_channelsPlaying, 2);
  EXPECT_GT(data->m_peakMemory, 0);
  EXPECT_GT(data->m_bufferUsage.studioHandle.capacity, 0);
  m_audio->Shutdown();
  // After the shutdown there is no data to hand out, so callers have to check for null.
  EXPECT_EQ(m_audio->GetDebugData(), nullptr);
}

TEST_F(PlaybackTest, LoopsStartOnceAndStopOnce)
{
  SoundLoops loops(m_audio.get());
  loops.PlayLoop("music_loop");
  // A name that is already playing is not started twice; one channel remains.
  loops.PlayLoop("music_loop");
  Update();
  EXPECT_EQ(Playing(), 1);
  EXPECT_TRUE(loops.IsPlaying("music_loop"));
  const SoundInstance *record = loops.Find("music_loop");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_mode, SoundInstance::MODE_LOOPED);

  loops.StopLoop("music_loop");
  EXPECT_FALSE(loops.IsPlaying("music_loop"));
  // The record outlives the stop, but its index goes back to -1, so a later stop can't hit a
  // channel that took over the number.
  EXPECT_EQ(loops.Find("music_loop")->m_channelIndex, -1);
  Update();
  EXPECT_EQ(Playing(), 0);

  // A second stop reaches nothing, even a channel that reused the old index.
  SoundInstance other;
  other.m_mode = SoundInstance::MODE_LOOPED;
  ASSERT_TRUE(m_audio->Play("blip", &other));
  loops.StopLoop("music_loop");
  // Stopping a name that was never requested is harmless.
  loops.StopLoop("never_played");
  Update();
  EXPECT_EQ(Playing(), 1);
  EXPECT_TRUE(m_audio->StopSound(&other));

  // After a stop the next request starts it again.
  loops.PlayLoop("music_loop");
  Update();
  EXPECT_EQ(Playing(), 1);
  EXPECT_TRUE(loops.IsPlaying("music_loop"));
  EXPECT_EQ(m_log.Count("FMOD error!"), 0) << m_log.Text();
}

TEST_F(PlaybackTest, LoopIsMarkedPlayingOnlyWhenItStarted)
{
  SoundLoops loops(m_audio.get());
  loops.PlayLoop("not_there");
  EXPECT_FALSE(loops.IsPlaying("not_there"));
  // The failed request still leaves a record, so the presence of a record does not mean that the
  // loop plays.
  ASSERT_NE(loops.Find("not_there"), nullptr);
  loops.StopLoop("not_there");
  EXPECT_EQ(Playing(), 0);
}

TEST_F(PlaybackTest, DestroyingTheLoopsStopsEveryPlayingLoop)
{
  {
    // The inner scope ends while the audio system is alive, which the destructor needs in order to
    // stop its loops.
    SoundLoops loops(m_audio.get());
    // Declared after the loops, this record is destroyed before them, so their destructor has to
    // manage without it.
    SoundInstance music(0.5f);
    music.m_music = true;
    loops.Play("music_loop", &music);
    loops.PlayLoop("Theme");
    Update();
    EXPECT_EQ(Playing(), 2);
  }
  Update();
  EXPECT_EQ(Playing(), 0);
}

TEST_F(PlaybackTest, LoopsUseThePublishedSystemByDefault)
{
  // The default constructor below relies on this global, which must point to the fixture's own
  // system.
  ASSERT_EQ(Framework::g_Audio, m_audio.get());
  SoundLoops loops;
  loops.PlayLoop("music_loop");
  Update();
  EXPECT_EQ(Playing(), 1);
  loops.Stop("music_loop", 0);
  Update();
  EXPECT_EQ(Playing(), 0);
}

TEST(AudioErrorLog, EachNewCodeIsLoggedOnce)
{
  LogCapture log;
  // The last logged code outlives a single test, so without the reset an earlier test could
  // swallow the first line here.
  Framework::ResetFmodResultLog();
  EXPECT_FALSE(Framework::CheckFmodResult(OK));
  EXPECT_TRUE(Framework::CheckFmodResult(ERR_INVALID_HANDLE));
  EXPECT_TRUE(Framework::CheckFmodResult(ERR_INVALID_HANDLE));
  EXPECT_FALSE(Framework::CheckFmodResult(OK));
  // An OK in between does not make the same code new again, so the four failing and passing calls
  // after the first OK give one line.
  EXPECT_TRUE(Framework::CheckFmodResult(ERR_INVALID_HANDLE));
  EXPECT_EQ(log.Count("FMOD error!"), 1);
  const std::string expected =
    std::string("FMOD error! (") + std::to_string(ERR_INVALID_HANDLE) + ")  " + ErrorString(ERR_INVALID_HANDLE);
  EXPECT_EQ(log.Count(expected), 1) << log.Text();
  EXPECT_EQ(log.Count("[ERROR]"), 1);

  EXPECT_TRUE(Framework::CheckFmodResult(ERR_FILE_NOTFOUND));
  // Only the latest code is remembered. INVALID_HANDLE, FILE_NOTFOUND and INVALID_HANDLE again
  // make three lines, although the third repeats the first.
  EXPECT_TRUE(Framework::CheckFmodResult(ERR_INVALID_HANDLE));
  EXPECT_EQ(log.Count("FMOD error!"), 3);
}

TEST_F(AudioSystemTest, ErrorsFromRealCallsAreLoggedOncePerCode)
{
  WriteStandardFolder(m_folder);
  Start();
  Framework::SoundInstance record;
  record.m_kind = Framework::SoundInstance::KIND_EVENT;
  record.m_instance = Studio::EventInstance::FromId(HandleId{12345, 1});  // a handle that names nothing
  EXPECT_FALSE(m_audio->StopSound(&record));
  // The handle is set again so that the second call fails the same way, whatever the first one
  // left in the record.
  record.m_instance = Studio::EventInstance::FromId(HandleId{12345, 1});
  EXPECT_FALSE(m_audio->StopSound(&record));
  // Both stops report failure to the caller, but the repeated code is logged once.
  EXPECT_EQ(m_log.Count("FMOD error!"), 1) << m_log.Text();
}
