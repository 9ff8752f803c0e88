/*
 * Drives the low-level audio system through its handles and checks both result codes and playback
 * over time. The fixture opens a system on a silent driver with two short generated tones, and its
 * helpers turn unexpected results into test failures. Playback progresses in real time, but ends
 * are delivered only during updates, so the tests pump updates until a condition holds instead of
 * relying on exact timing. A global record collects what the end callback saw. Other tests cover
 * stale handles, group volumes and pausing, streams, channel limits, memory figures and identifier
 * parsing.
 */
#include "platform/audio/TestSounds.h"

#include "platform/audio/System.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Platform::Audio;

namespace
{
  class LowLevelTest : public ::testing::Test
  {
  protected:
    // The silent driver has to be chosen before the system is created. The 32 channels set here
    // are the limit that the channel exhaustion test counts on.
    void SetUp() override
    {
      AudioTest::UseSilentDriver();
      ASSERT_EQ(System::Create(&m_system), OK);
      ASSERT_EQ(m_system.Init(32), OK);
      AudioTest::WriteTone(m_folder / "short.wav", 0.05);
      AudioTest::WriteTone(m_folder / "long.wav", 0.4);
    }
    void TearDown() override
    {
      // Also runs when SetUp failed, so there may be nothing to release. An open system has to be
      // closed here, because the next test's Create would otherwise return ERR_ALREADY_CREATED.
      if (m_system.IsValid())
      {
        EXPECT_EQ(m_system.Release(), OK);
      }
    }

    // Uses EXPECT because gtest's fatal assertions only work in functions returning void. After a
    // failure the test continues with whatever handle the call left.
    Sound Load(const std::string &name, bool stream = false)
    {
      Sound sound;
      const std::string path = m_folder / name;
      EXPECT_EQ(stream ? m_system.CreateStream(path.c_str(), MODE_CREATESTREAM, &sound)
                       : m_system.CreateSound(path.c_str(), MODE_DEFAULT, &sound),
                OK);
      return sound;
    }

    int Playing()
    {
      // Starts at -1, a value no real count has, so a call that writes nothing cannot look like
      // silence.
      int count = -1;
      EXPECT_EQ(m_system.GetChannelsPlaying(&count), OK);
      return count;
    }

    void Update() { EXPECT_EQ(m_system.Update(), OK); }

    AudioTest::TempFolder m_folder;
    System m_system;
  };

  struct EndRecord
  {
    int calls = 0;
    std::thread::id thread;
    void *userData = nullptr;
    // Starts as an error, so that OK can only come from a Stop made inside the callback.
    Result stopResult = ERR_INTERNAL;
  };
  // Global because the callback is a plain function. Tests that use it reset it first, otherwise
  // calls from an earlier test would be counted.
  EndRecord g_end;

  // Ignores other callback types. The user data is read before Stop, while the ending channel's
  // handle is still certain to answer.
  Result RecordEnd(Channel channel, ChannelControlType, ChannelCallbackType type, void *, void *)
  {
    if (type == CHANNEL_CALLBACK_END)
    {
      ++g_end.calls;
      g_end.thread = std::this_thread::get_id();
      channel.GetUserData(&g_end.userData);
      g_end.stopResult = channel.Stop();
    }
    return OK;
  }
}

TEST(AudioHandles, NullAndStaleHandlesReportErrorsInsteadOfCrashing)
{
  AudioTest::UseSilentDriver();
  Channel channel;
  ChannelGroup group;
  Sound sound;
  Dsp dsp;
  System system;
  float value = 0.0f;
  bool flag = false;
  int count = 0;
  EXPECT_EQ(channel.Stop(), ERR_INVALID_HANDLE);
  EXPECT_EQ(channel.SetVolume(0.5f), ERR_INVALID_HANDLE);
  EXPECT_EQ(channel.GetPitch(&value), ERR_INVALID_HANDLE);
  EXPECT_EQ(channel.IsPlaying(&flag), ERR_INVALID_HANDLE);
  EXPECT_EQ(group.SetPaused(true), ERR_INVALID_HANDLE);
  EXPECT_EQ(group.AddGroup(ChannelGroup()), ERR_INVALID_HANDLE);
  EXPECT_EQ(sound.Release(), ERR_INVALID_HANDLE);
  EXPECT_EQ(dsp.SetBypass(true), ERR_INVALID_HANDLE);
  EXPECT_EQ(system.Update(), ERR_INVALID_HANDLE);
  EXPECT_EQ(system.GetChannelsPlaying(&count), ERR_INVALID_HANDLE);
  // The channel is null as well, so this shows that the missing output pointer is reported ahead
  // of the invalid handle.
  EXPECT_EQ(channel.GetVolume(nullptr), ERR_INVALID_PARAM);

  // Handles of a released system stay stale under the next one.
  ASSERT_EQ(System::Create(&system), OK);
  ASSERT_EQ(system.Init(8), OK);
  AudioTest::TempFolder folder;
  AudioTest::WriteTone(folder / "a.wav", 0.3);
  ASSERT_EQ(system.CreateSound((folder / "a.wav").c_str(), MODE_DEFAULT, &sound), OK);
  ASSERT_EQ(system.PlaySound(sound, ChannelGroup(), false, &channel), OK);
  ASSERT_EQ(system.CreateChannelGroup("g", &group), OK);
  // Releasing the system invalidates the channel, group and sound made from it, without any of
  // them being released one by one.
  ASSERT_EQ(system.Release(), OK);
  System next;
  ASSERT_EQ(System::Create(&next), OK);
  ASSERT_EQ(next.Init(8), OK);
  // Checked while the next system is open, since an old handle could otherwise be mistaken for one
  // of its objects.
  EXPECT_EQ(system.Update(), ERR_INVALID_HANDLE);
  EXPECT_EQ(channel.SetVolume(1.0f), ERR_INVALID_HANDLE);
  EXPECT_EQ(group.SetVolume(1.0f), ERR_INVALID_HANDLE);
  EXPECT_EQ(sound.Release(), ERR_INVALID_HANDLE);
  EXPECT_EQ(next.Release(), OK);
}

TEST(AudioHandles, OnlyOneSystemIsOpenAtATime)
{
  AudioTest::UseSilentDriver();
  System first, second;
  ASSERT_EQ(System::Create(&first), OK);
  // The refused call leaves the second handle null and the first system working.
  EXPECT_EQ(System::Create(&second), ERR_ALREADY_CREATED);
  EXPECT_TRUE(second.IsNull());
  // A failed Init does not use up the system: a valid count is accepted afterwards, and only a
  // repeat after success gives ERR_INITIALIZED.
  EXPECT_EQ(first.Init(0), ERR_INVALID_PARAM);
  EXPECT_EQ(first.Init(16), OK);
  EXPECT_EQ(first.Init(16), ERR_INITIALIZED);
  EXPECT_EQ(first.Release(), OK);
}

TEST_F(LowLevelTest, MissingAndUnreadableFilesAreErrors)
{
  Sound sound;
  EXPECT_EQ(m_system.CreateSound((m_folder / "absent.wav").c_str(), MODE_DEFAULT, &sound), ERR_FILE_NOTFOUND);
  EXPECT_TRUE(sound.IsNull());
  // The file exists but holds no audio, so the error is about its format, not about a missing
  // file.
  AudioTest::WriteText(m_folder / "junk.wav", "this is not audio at all");
  EXPECT_EQ(m_system.CreateSound((m_folder / "junk.wav").c_str(), MODE_DEFAULT, &sound), ERR_FORMAT);
  EXPECT_EQ(m_system.CreateSound(nullptr, MODE_DEFAULT, &sound), ERR_INVALID_PARAM);
}

TEST_F(LowLevelTest, EndCallbackArrivesInsideUpdateOnTheCallingThread)
{
  g_end = EndRecord{};
  Sound sound = Load("short.wav");
  Channel channel;
  ASSERT_EQ(m_system.PlaySound(sound, ChannelGroup(), false, &channel), OK);
  // Only the address matters: it shows that the user data set on the channel comes back through
  // the callback's handle.
  int marker = 0;
  ASSERT_EQ(channel.SetUserData(&marker), OK);
  ASSERT_EQ(channel.SetCallback(RecordEnd), OK);
  // Kept so that the slot can be looked up after the channel handle has gone stale.
  int index = -1;
  ASSERT_EQ(channel.GetIndex(&index), OK);
  EXPECT_EQ(Playing(), 1);

  // Without updates nothing is delivered, however long the sound has been over
  // (it reaches the mixer in this update; the sleep is three of its lengths).
  Update();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(g_end.calls, 0);

  ASSERT_TRUE(AudioTest::PumpUntil([&] { Update(); }, [] { return g_end.calls > 0; }));
  EXPECT_EQ(g_end.calls, 1);
  // Delivery happens inside Update, on the thread that calls it, so a callback may touch the
  // caller's data without locking.
  EXPECT_EQ(g_end.thread, std::this_thread::get_id());
  EXPECT_EQ(g_end.userData, &marker);
  EXPECT_EQ(g_end.stopResult, OK);  // stopping inside the end callback is harmless
  EXPECT_EQ(Playing(), 0);
  EXPECT_EQ(channel.SetVolume(1.0f), ERR_INVALID_HANDLE);
  Channel again;
  // An index in range whose channel has ended is not an error. The call succeeds and gives a null
  // channel.
  EXPECT_EQ(m_system.GetChannel(index, &again), OK);
  EXPECT_TRUE(again.IsNull());
  // Keeps updating for a while to show that the Stop inside the callback did not queue a second
  // end.
  AudioTest::PumpFor([&] { Update(); }, 0.05);
  EXPECT_EQ(g_end.calls, 1);
}

TEST_F(LowLevelTest, LoopSetAfterUnpauseKeepsPlayingUntilStopped)
{
  g_end = EndRecord{};
  Sound sound = Load("short.wav");
  Channel channel;
  // Started paused and then released, so the loop mode is set on a channel that has already been
  // allowed to run.
  ASSERT_EQ(m_system.PlaySound(sound, ChannelGroup(), true, &channel), OK);
  ASSERT_EQ(channel.SetPaused(false), OK);
  ASSERT_EQ(channel.SetMode(MODE_LOOP_NORMAL), OK);
  ASSERT_EQ(channel.SetCallback(RecordEnd), OK);
  // Waits until playback has passed the end of the sound at least once. Without the loop the
  // channel would have ended there.
  ASSERT_TRUE(AudioTest::PumpUntilLaterPass([&] { Update(); }, channel));
  bool playing = false;
  ASSERT_EQ(channel.IsPlaying(&playing), OK);
  EXPECT_TRUE(playing);
  // Wrapping around is not an end, so the callback has not fired. The explicit Stop below produces
  // the single call.
  EXPECT_EQ(g_end.calls, 0);
  ASSERT_EQ(channel.Stop(), OK);
  Update();
  EXPECT_EQ(g_end.calls, 1);
  EXPECT_EQ(Playing(), 0);
}

TEST_F(LowLevelTest, LoopSwitchedOffWhilePlayingEndsAfterThePass)
{
  Sound sound = Load("short.wav");
  Channel channel;
  ASSERT_EQ(m_system.PlaySound(sound, ChannelGroup(), false, &channel), OK);
  ASSERT_EQ(channel.SetMode(MODE_LOOP_NORMAL), OK);
  ASSERT_TRUE(AudioTest::PumpUntilLaterPass([&] { Update(); }, channel));
  // Playback is already in a later pass. Clearing the loop lets that pass run out, and the count
  // then falls to zero.
  ASSERT_EQ(channel.SetMode(MODE_LOOP_OFF), OK);
  EXPECT_TRUE(AudioTest::PumpUntil([&] { Update(); }, [&] { return Playing() == 0; }));
}

TEST_F(LowLevelTest, AudibilityIsChannelTimesEveryGroupUpToMaster)
{
  ChannelGroup master, music, nested;
  ASSERT_EQ(m_system.GetMasterChannelGroup(&master), OK);
  ASSERT_EQ(m_system.CreateChannelGroup("Music", &music), OK);
  ASSERT_EQ(m_system.CreateChannelGroup("Nested", &nested), OK);
  ASSERT_EQ(master.AddGroup(music), OK);
  ASSERT_EQ(music.AddGroup(nested), OK);
  ASSERT_EQ(master.SetVolume(0.5f), OK);
  ASSERT_EQ(music.SetVolume(0.5f), OK);
  ASSERT_EQ(nested.SetVolume(0.8f), OK);

  Sound sound = Load("long.wav");
  Channel channel;
  ASSERT_EQ(m_system.PlaySound(sound, nested, false, &channel), OK);
  ASSERT_EQ(channel.SetVolume(0.5f), OK);
  float audibility = 0.0f;
  ASSERT_EQ(channel.GetAudibility(&audibility), OK);
  // Channel 0.5, nested 0.8, music 0.5 and master 0.5 multiply to 0.1.
  EXPECT_FLOAT_EQ(audibility, 0.5f * 0.5f * 0.8f * 0.5f);

  int inNested = 0;
  // Volume and pause act through the whole chain of groups, but the channel belongs to the group
  // it was played in.
  ASSERT_EQ(nested.GetNumChannels(&inNested), OK);
  EXPECT_EQ(inNested, 1);

  // Pausing any group above silences the channel; it keeps its place.
  ASSERT_EQ(master.SetPaused(true), OK);
  ASSERT_EQ(channel.GetAudibility(&audibility), OK);
  EXPECT_EQ(audibility, 0.0f);
  ASSERT_EQ(master.SetPaused(false), OK);
  ASSERT_EQ(channel.GetAudibility(&audibility), OK);
  EXPECT_GT(audibility, 0.0f);

  // No cycles: a group cannot go under its own child, the master under nothing.
  EXPECT_EQ(nested.AddGroup(music), ERR_INVALID_PARAM);
  // The master is the root, so it can be neither placed under another group nor released.
  EXPECT_EQ(music.AddGroup(master), ERR_INVALID_PARAM);
  EXPECT_EQ(master.Release(), ERR_INVALID_PARAM);

  // Releasing a group hands its channels to its parent.
  ASSERT_EQ(nested.Release(), OK);
  ChannelGroup now;
  // The channel outlives its group and now sits in music, the parent of the released one.
  ASSERT_EQ(channel.GetChannelGroup(&now), OK);
  EXPECT_EQ(now, music);
}

TEST_F(LowLevelTest, PausedMasterHoldsEveryChannelUntilResumed)
{
  ChannelGroup master;
  ASSERT_EQ(m_system.GetMasterChannelGroup(&master), OK);
  // Paused before the channel reaches the mixer, so the sound cannot run out
  // before the pause lands, however slow the machine.
  ASSERT_EQ(master.SetPaused(true), OK);
  Sound sound = Load("short.wav");
  Channel channel;
  ASSERT_EQ(m_system.PlaySound(sound, ChannelGroup(), false, &channel), OK);
  AudioTest::PumpFor([&] { Update(); }, 0.25);  // five lengths of the sound
  // A channel held by a paused group still counts as playing, so a full count does not mean that
  // anything can be heard.
  EXPECT_EQ(Playing(), 1);
  ASSERT_EQ(master.SetPaused(false), OK);
  // The sound resumes and runs to its end, so the pause held it back without stopping it.
  EXPECT_TRUE(AudioTest::PumpUntil([&] { Update(); }, [&] { return Playing() == 0; }));
}

TEST_F(LowLevelTest, ASecondStreamEndsTheFirstOnTheOneMusicVoice)
{
  g_end = EndRecord{};
  Sound first = Load("short.wav", true);
  Sound second = Load("long.wav", true);
  bool stream = false;
  ASSERT_EQ(first.IsStream(&stream), OK);
  EXPECT_TRUE(stream);
  Channel a, b;
  ASSERT_EQ(m_system.PlaySound(first, ChannelGroup(), false, &a), OK);
  // Looping means that the first stream cannot finish on its own, so the end recorded below must
  // come from the second one taking the voice.
  ASSERT_EQ(a.SetMode(MODE_LOOP_NORMAL), OK);
  ASSERT_EQ(a.SetCallback(RecordEnd), OK);
  Update();
  EXPECT_EQ(Playing(), 1);
  ASSERT_EQ(m_system.PlaySound(second, ChannelGroup(), false, &b), OK);
  ASSERT_EQ(b.SetMode(MODE_LOOP_NORMAL), OK);  // still playing after the updates, however slow they are
  Update();
  Update();
  EXPECT_EQ(g_end.calls, 1);
  bool playing = false;
  // The displaced channel's handle is stale, and the count stays at 1 because the second stream
  // has replaced it.
  EXPECT_EQ(a.IsPlaying(&playing), ERR_INVALID_HANDLE);
  ASSERT_EQ(b.IsPlaying(&playing), OK);
  EXPECT_TRUE(playing);
  EXPECT_EQ(Playing(), 1);
}

TEST_F(LowLevelTest, ChannelsAreFoundByIndexAndRunOut)
{
  Sound sound = Load("long.wav");
  std::vector<Channel> channels(32);
  // Paused channels occupy their slots, so 32 of them use up everything the fixture asked for and
  // the next request fails. Starting them paused also keeps any from ending early.
  for (Channel &channel : channels)
    ASSERT_EQ(m_system.PlaySound(sound, ChannelGroup(), true, &channel), OK);
  Channel extra;
  EXPECT_EQ(m_system.PlaySound(sound, ChannelGroup(), true, &extra), ERR_CHANNEL_ALLOC);
  int index = -1;
  ASSERT_EQ(channels[7].GetIndex(&index), OK);
  Channel found;
  ASSERT_EQ(m_system.GetChannel(index, &found), OK);
  EXPECT_EQ(found, channels[7]);
  // Valid indices run from 0 to 31, so -1 and 32 are the nearest values outside.
  EXPECT_EQ(m_system.GetChannel(-1, &found), ERR_INVALID_PARAM);
  EXPECT_EQ(m_system.GetChannel(32, &found), ERR_INVALID_PARAM);
  // A released sound takes its channels with it.
  ASSERT_EQ(sound.Release(), OK);
  Update();
  EXPECT_EQ(Playing(), 0);
}

TEST_F(LowLevelTest, PitchedChannelStillPlaysAndEnds)
{
  Sound sound = Load("short.wav");
  Channel channel;
  ASSERT_EQ(m_system.PlaySound(sound, ChannelGroup(), true, &channel), OK);
  EXPECT_EQ(channel.SetPitch(-1.0f), ERR_INVALID_PARAM);
  // Set while paused, so the whole sound plays at the new pitch. Doubling the pitch halves a 0.05
  // s tone to about 0.025 s.
  ASSERT_EQ(channel.SetPitch(2.0f), OK);
  ASSERT_EQ(channel.SetPaused(false), OK);
  EXPECT_TRUE(AudioTest::PumpUntil([&] { Update(); }, [&] { return Playing() == 0; }));
}

TEST_F(LowLevelTest, MemoryStatisticsFollowLoadedSamples)
{
  int before = 0, peak = 0;
  ASSERT_EQ(MemoryGetStats(&before, &peak), OK);
  Sound sound = Load("long.wav");
  int loaded = 0;
  ASSERT_EQ(MemoryGetStats(&loaded, &peak), OK);
  // Allows for any sample format by asking only for a clear rise over the figure taken before
  // loading.
  EXPECT_GT(loaded, before + 10000);  // 0.4 s of decoded audio
  ASSERT_EQ(sound.Release(), OK);
  int after = 0;
  ASSERT_EQ(MemoryGetStats(&after, &peak), OK);
  EXPECT_LT(after, loaded);
  // The peak does not fall when memory is freed, so it still covers the loaded figure after the
  // release.
  EXPECT_GE(peak, loaded);
}

TEST_F(LowLevelTest, DspIsKeptOnItsGroup)
{
  ChannelGroup master;
  ASSERT_EQ(m_system.GetMasterChannelGroup(&master), OK);
  Dsp dsp;
  // Types run from 0 up to but not including DSP_TYPE_COUNT, and both values just outside are
  // refused.
  EXPECT_EQ(m_system.CreateDSPByType(-1, &dsp), ERR_INVALID_PARAM);
  EXPECT_EQ(m_system.CreateDSPByType(DSP_TYPE_COUNT, &dsp), ERR_INVALID_PARAM);
  ASSERT_EQ(m_system.CreateDSPByType(29, &dsp), OK);
  // The group has no effects yet, so position 1 would leave a gap. Only position 0 is accepted.
  EXPECT_EQ(master.AddDSP(1, dsp), ERR_INVALID_PARAM);
  ASSERT_EQ(master.AddDSP(0, dsp), OK);
  int count = 0, type = 0;
  ASSERT_EQ(master.GetNumDSPs(&count), OK);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(dsp.GetType(&type), OK);
  EXPECT_EQ(type, 29);
  // Releasing the effect also takes it off its group, so the group keeps no reference to it.
  ASSERT_EQ(dsp.Release(), OK);
  ASSERT_EQ(master.GetNumDSPs(&count), OK);
  EXPECT_EQ(count, 0);
}

TEST_F(LowLevelTest, SilentOutputCanBeChosenBeforeAnythingLoads)
{
  // The fixture has already initialised the system, but no sound has been created yet.
  EXPECT_EQ(m_system.SetOutput(OUTPUT_NOSOUND), OK);
  // Starts at a value other than the expected one, like the driver count below, so a getter that
  // writes nothing would fail the test.
  OutputType output = OUTPUT_UNKNOWN;
  ASSERT_EQ(m_system.GetOutput(&output), OK);
  EXPECT_EQ(output, OUTPUT_NOSOUND);
  int drivers = -1;
  ASSERT_EQ(m_system.GetNumDrivers(&drivers), OK);
  EXPECT_EQ(drivers, 0);
  // Channels still start, end and count on the silent output.
  Sound sound = Load("short.wav");
  Channel channel;
  ASSERT_EQ(m_system.PlaySound(sound, ChannelGroup(), false, &channel), OK);
  EXPECT_EQ(Playing(), 1);
  EXPECT_TRUE(AudioTest::PumpUntil([&] { Update(); }, [&] { return Playing() == 0; }));
}

TEST(AudioGuid, TextFormRoundTripsAndMalformedTextIsRefused)
{
  Guid id;
  ASSERT_TRUE(ParseGuid("{0123abcd-4567-89EF-0011-223344556677}", &id));
  // Formatting uses lower case and adds braces, so the EF in the input comes back as ef. Parsing
  // accepts either case, with or without braces.
  EXPECT_EQ(FormatGuid(id), "{0123abcd-4567-89ef-0011-223344556677}");
  EXPECT_TRUE(ParseGuid("0123abcd-4567-89ef-0011-223344556677", &id));
  // In order: empty text, empty braces, one digit too few, one too many, an underscore in place of
  // a hyphen, and the non-hex letter g.
  for (const char *bad : {"", "{}", "{0123abcd-4567-89ef-0011-22334455667}", "{0123abcd-4567-89ef-0011-2233445566777}",
                          "{0123abcd_4567-89ef-0011-223344556677}", "{0123abcg-4567-89ef-0011-223344556677}"})
  {
    EXPECT_FALSE(ParseGuid(bad, &id)) << bad;
    // The identifier held a valid value before the loop, so a failed parse has to clear it instead
    // of leaving the old one.
    EXPECT_TRUE(id.IsZero()) << bad;
  }
}
