/*
 * Drives the event layer through real bank files and silent playback, and feeds the bank text
 * parser and writer directly. The fixture builds two banks and their sounds in a temporary folder
 * and opens a studio system. Its tests then load banks, turn a path or id into a description, the
 * description into an instance, and start that. Starts and stops are checked after an Update, as
 * their callbacks and channel changes show up there. The parser tests need neither a fixture nor
 * audio.
 */
#include "platform/audio/TestSounds.h"

#include "platform/audio/BankFile.h"
#include "platform/audio/StudioSystem.h"

#include <gtest/gtest.h>

using namespace Platform::Audio;

namespace
{
  // Ids are written in the braced, lower-case form because one test compares kLoopEvent with the
  // text FormatGuid returns, character for character.
  const char *const kMusicBus = "{00000000-0000-0000-0000-00000000b001}";
  const char *const kLoopEvent = "{00000000-0000-0000-0000-00000000e001}";
  const char *const kShotEvent = "{00000000-0000-0000-0000-00000000e002}";

  // Gives each test its own folder and an initialised system with no bank loaded, so a test can
  // choose which banks to load and in what order.
  class StudioTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // Has to come before Initialize: SDL reads the driver's name from the environment when its
      // audio opens. A driver already set there is kept.
      AudioTest::UseSilentDriver();
      // At 22050 Hz, 0.05 seconds comes to 1102 frames, short enough for tests to wait for the
      // sound's end or its next loop.
      AudioTest::WriteTone(m_folder / "samples/loop.wav", 0.05);
      AudioTest::WriteTone(m_folder / "samples/shot.wav", 0.05);
      // This bank has CRLF line ends and a comment line, while the strings bank has bare LF, so
      // both forms go through the file loader. The shot leaves out loop, volume, parameters and
      // bus, and so runs on the defaults; its lack of parameters is relied on below.
      AudioTest::WriteText(m_folder / "Game.bank",
                           std::string("QBANK 1\r\n# two events\r\n") + "bus id=" + kMusicBus + " path=\"bus:/Music\"\r\n" +
                             "event id=" + kLoopEvent +
                             " path=\"event:/Music/Loop\" file=\"samples/loop.wav\" loop=1 volume=0.5 parameters=3 "
                             "bus=\"bus:/Music\"\r\n" +
                             "event id=" + kShotEvent + " path=\"event:/Shot\" file=\"samples/shot.wav\"\r\n");
      // Repeats the ids of the two events with their paths. The bus gets no string record, yet its
      // path is expected to resolve too.
      AudioTest::WriteText(m_folder / "Game.strings.bank", std::string("QBANK 1\n") + "string id=" + kLoopEvent +
                                                             " path=\"event:/Music/Loop\"\n" + "string id=" +
                                                             kShotEvent + " path=\"event:/Shot\"\n");
      ASSERT_EQ(Studio::System::Create(&m_studio), OK);
      ASSERT_EQ(m_studio.Initialize(32, Studio::STUDIO_INIT_NORMAL, INIT_NORMAL), OK);
      ASSERT_EQ(m_studio.GetLowLevelSystem(&m_lowLevel), OK);
    }
    void TearDown() override
    {
      // TearDown also runs when an assertion in SetUp has failed, and then there may be no system
      // to release.
      if (m_studio.IsValid())
      {
        EXPECT_EQ(m_studio.Release(), OK);
      }
    }

    // A failed ASSERT leaves this helper alone; the calling test goes on and fails at its own
    // checks.
    void LoadBoth()
    {
      Studio::Bank bank, strings;
      ASSERT_EQ(m_studio.LoadBankFile((m_folder / "Game.bank").c_str(), Studio::LOAD_BANK_NORMAL, &bank), OK);
      ASSERT_EQ(m_studio.LoadBankFile((m_folder / "Game.strings.bank").c_str(), Studio::LOAD_BANK_NORMAL, &strings), OK);
      ASSERT_EQ(bank.LoadSampleData(), OK);
    }

    // Uses EXPECT because ASSERT needs a function that returns void. The path form works once the
    // strings bank is loaded, so LoadBoth or its equivalent comes first.
    Studio::EventInstance Make(const char *path)
    {
      Studio::EventDescription description;
      EXPECT_EQ(m_studio.GetEvent(path, &description), OK);
      Studio::EventInstance instance;
      EXPECT_EQ(description.CreateInstance(&instance), OK);
      return instance;
    }

    void Update() { EXPECT_EQ(m_studio.Update(), OK); }

    // Starts from -1 so that a call that writes nothing cannot be mistaken for zero playing
    // channels.
    int Playing()
    {
      int count = -1;
      EXPECT_EQ(m_lowLevel.GetChannelsPlaying(&count), OK);
      return count;
    }

    // Declared first and so destroyed last: the sound files stay on disk until TearDown has
    // released the system and the handles are gone.
    AudioTest::TempFolder m_folder;
    Studio::System m_studio;
    System m_lowLevel;
  };

  // The test raises insideStart around its call to Start; a callback that arrives in that window
  // sets duringStart, which shows it was not deferred to Update.
  struct CallbackLog
  {
    std::vector<EventCallbackType> types;
    bool insideStart = false;
    bool duringStart = false;
  };
  // Global because LogCallback is a plain function and ignores its pointer argument. A test that
  // uses it must reset it first.
  CallbackLog g_log;

  Result LogCallback(EventCallbackType type, Studio::EventInstance instance, void *)
  {
    g_log.types.push_back(type);
    if (g_log.insideStart)
      g_log.duringStart = true;
    // Calls back into the instance from within its own callback. The test later reads 9 from
    // parameter 0, which shows the change made there is kept.
    if (type == EVENT_CALLBACK_STARTING)
      instance.SetParameterValueByIndex(0, 9.0f);
    return OK;
  }
}

// A refused Create leaves the handle null, and a call on that handle reports an error code.
TEST(StudioCreate, RefusesAnotherHeaderVersion)
{
  Studio::System studio;
  EXPECT_EQ(Studio::System::Create(&studio, 0x00010500), ERR_HEADER_MISMATCH);
  EXPECT_TRUE(studio.IsNull());
  EXPECT_EQ(studio.Update(), ERR_INVALID_HANDLE);
}

TEST_F(StudioTest, PathsResolveOnlyThroughLoadedStrings)
{
  Studio::Bank bank;
  ASSERT_EQ(m_studio.LoadBankFile((m_folder / "Game.bank").c_str(), 0, &bank), OK);
  Studio::EventDescription description;
  Guid id;
  EXPECT_EQ(m_studio.LookupId("event:/Shot", &id), ERR_EVENT_NOTFOUND);
  EXPECT_EQ(m_studio.GetEvent("event:/Shot", &description), ERR_EVENT_NOTFOUND);
  EXPECT_EQ(m_studio.GetEvent(kShotEvent, &description), OK);  // ids always work

  Studio::Bank strings;
  ASSERT_EQ(m_studio.LoadBankFile((m_folder / "Game.strings.bank").c_str(), 0, &strings), OK);
  ASSERT_EQ(m_studio.LookupId("event:/Music/Loop", &id), OK);
  // Text to id and back must give the same text, so the string record and the formatter agree.
  EXPECT_EQ(FormatGuid(id), kLoopEvent);
  ASSERT_EQ(m_studio.GetEvent("event:/Music/Loop", &description), OK);
  int parameters = 0;
  ASSERT_EQ(description.GetParameterCount(&parameters), OK);
  EXPECT_EQ(parameters, 3);

  Studio::Bus bus;
  ASSERT_EQ(m_studio.GetBus(kMusicBus, &bus), OK);
  ASSERT_EQ(m_studio.GetBus("bus:/Music", &bus), OK);
  // A well-formed id that no bank defines; a missing bus shares its result code with a missing
  // event.
  EXPECT_EQ(m_studio.GetBus("{00000000-0000-0000-0000-00000000ffff}", &bus), ERR_EVENT_NOTFOUND);

  // One handle serves both refused loads, so the null check at the end covers the repeated bank as
  // well as the absent file.
  Studio::Bank again;
  EXPECT_EQ(m_studio.LoadBankFile((m_folder / "Game.bank").c_str(), 0, &again), ERR_BANK_ALREADY_LOADED);
  EXPECT_EQ(m_studio.LoadBankFile((m_folder / "Absent.bank").c_str(), 0, &again), ERR_FILE_NOTFOUND);
  EXPECT_TRUE(again.IsNull());
}

TEST_F(StudioTest, StartCallbackIsDeliveredInsideUpdateBeforeTheSoundStarts)
{
  LoadBoth();
  g_log = CallbackLog{};
  Studio::EventInstance instance = Make("event:/Music/Loop");
  ASSERT_EQ(instance.SetCallback(LogCallback), OK);
  g_log.insideStart = true;
  ASSERT_EQ(instance.Start(), OK);
  g_log.insideStart = false;
  EXPECT_FALSE(g_log.duringStart);
  EXPECT_TRUE(g_log.types.empty());
  PlaybackState state;
  ASSERT_EQ(instance.GetPlaybackState(&state), OK);
  // Start has only queued the request: the state has moved to starting, but no callback has run
  // yet.
  EXPECT_EQ(state, PLAYBACK_STARTING);

  Update();
  // At least two, since the order of the first two is what matters here.
  ASSERT_GE(g_log.types.size(), 2u);
  EXPECT_EQ(g_log.types[0], EVENT_CALLBACK_STARTING);
  EXPECT_EQ(g_log.types[1], EVENT_CALLBACK_STARTED);
  float value = 0.0f;
  ASSERT_EQ(instance.GetParameterValueByIndex(0, &value), OK);
  EXPECT_EQ(value, 9.0f);
  ASSERT_EQ(instance.GetPlaybackState(&state), OK);
  EXPECT_EQ(state, PLAYBACK_PLAYING);

  // The event's volume and bus apply to its channel.
  ASSERT_EQ(instance.SetVolume(0.8f), OK);
  // The bank's volume of 0.5 times the instance's 0.8 gives the 0.4 expected on the channel. No
  // Update lies between SetVolume and the reading, so the change must reach a playing channel at
  // once.
  Channel channel;
  ASSERT_EQ(instance.GetChannel(&channel), OK);
  ChannelGroup group, busGroup;
  ASSERT_EQ(channel.GetChannelGroup(&group), OK);
  Studio::Bus bus;
  ASSERT_EQ(m_studio.GetBus("bus:/Music", &bus), OK);
  ASSERT_EQ(bus.GetChannelGroup(&busGroup), OK);
  EXPECT_EQ(group, busGroup);
  float volume = 0.0f;
  ASSERT_EQ(channel.GetVolume(&volume), OK);
  EXPECT_FLOAT_EQ(volume, 0.4f);

  // A looped event outlives its sound's length.
  EXPECT_TRUE(AudioTest::PumpUntilLaterPass([&] { Update(); }, channel));
  ASSERT_EQ(instance.GetPlaybackState(&state), OK);
  EXPECT_EQ(state, PLAYBACK_PLAYING);
  ASSERT_EQ(instance.Stop(STOP_IMMEDIATE), OK);
  // The stopped callback is looked for after this Update, which delivers it.
  Update();
  EXPECT_EQ(g_log.types.back(), EVENT_CALLBACK_STOPPED);
  EXPECT_EQ(Playing(), 0);
}

TEST_F(StudioTest, ReleasedOneShotPlaysToItsEndThenIsDestroyed)
{
  LoadBoth();
  Studio::EventInstance instance = Make("event:/Shot");
  ASSERT_EQ(instance.Start(), OK);
  // Releasing a started instance marks it for destruction at its end; the handle stays valid while
  // the sound plays.
  ASSERT_EQ(instance.Release(), OK);
  EXPECT_TRUE(instance.IsValid());
  Update();
  EXPECT_TRUE(instance.IsValid());
  EXPECT_EQ(Playing(), 1);
  // The mixer runs in real time, so the test polls until an Update has destroyed the instance
  // instead of counting updates.
  EXPECT_TRUE(AudioTest::PumpUntil([&] { Update(); }, [&] { return !instance.IsValid(); }));
  EXPECT_EQ(Playing(), 0);
  EXPECT_EQ(instance.Stop(STOP_IMMEDIATE), ERR_INVALID_HANDLE);
  EXPECT_EQ(instance.SetVolume(1.0f), ERR_INVALID_HANDLE);
}

TEST_F(StudioTest, ParametersAreCheckedByIndex)
{
  LoadBoth();
  Studio::EventInstance instance = Make("event:/Music/Loop");
  int count = 0;
  ASSERT_EQ(instance.GetParameterCount(&count), OK);
  EXPECT_EQ(count, 3);
  // Three parameters make 0 to 2 the valid indexes, so 2 is the last accepted and 3 the first
  // refused. The shot has none, so even 0 is out of range.
  EXPECT_EQ(instance.SetParameterValueByIndex(2, 0.5f), OK);
  EXPECT_EQ(instance.SetParameterValueByIndex(3, 0.5f), ERR_INVALID_PARAM);
  EXPECT_EQ(instance.SetParameterValueByIndex(-1, 0.5f), ERR_INVALID_PARAM);
  Studio::EventInstance shot = Make("event:/Shot");
  EXPECT_EQ(shot.SetParameterValueByIndex(0, 1.0f), ERR_INVALID_PARAM);
}

TEST_F(StudioTest, UnloadingABankInvalidatesItsEventsAndInstances)
{
  Studio::Bank bank, strings;
  ASSERT_EQ(m_studio.LoadBankFile((m_folder / "Game.bank").c_str(), 0, &bank), OK);
  ASSERT_EQ(m_studio.LoadBankFile((m_folder / "Game.strings.bank").c_str(), 0, &strings), OK);
  Studio::EventDescription description;
  ASSERT_EQ(m_studio.GetEvent("event:/Shot", &description), OK);
  Studio::EventInstance instance = Make("event:/Shot");
  ASSERT_EQ(instance.Start(), OK);
  Update();
  ASSERT_EQ(bank.Unload(), OK);
  // The bank, its description and its started instance all turn invalid at once, before the next
  // Update; the channel count is read after one.
  EXPECT_FALSE(bank.IsValid());
  EXPECT_FALSE(description.IsValid());
  EXPECT_FALSE(instance.IsValid());
  Update();
  EXPECT_EQ(Playing(), 0);
}

TEST_F(StudioTest, EventWhoseAudioIsMissingStartsAndStopsQuietly)
{
  AudioTest::WriteText(m_folder / "Broken.bank", std::string("QBANK 1\n") +
                                                   "event id={00000000-0000-0000-0000-00000000e0ff} "
                                                   "path=\"event:/Gone\" file=\"samples/absent.wav\"\n");
  Studio::Bank bank;
  // Loading the bank succeeds although its sound is absent: the missing file is reported by
  // LoadSampleData and CreateInstance.
  ASSERT_EQ(m_studio.LoadBankFile((m_folder / "Broken.bank").c_str(), 0, &bank), OK);
  EXPECT_EQ(bank.LoadSampleData(), ERR_FILE_NOTFOUND);
  Studio::EventDescription description;
  ASSERT_EQ(m_studio.GetEvent("{00000000-0000-0000-0000-00000000e0ff}", &description), OK);
  Studio::EventInstance instance;
  EXPECT_EQ(description.CreateInstance(&instance), ERR_FILE_NOTFOUND);
  // Creation reports the missing file but still hands back a usable instance, so a game that
  // ignores the result can start it without harm.
  ASSERT_TRUE(instance.IsValid());
  ASSERT_EQ(instance.Start(), OK);
  Update();
  PlaybackState state;
  ASSERT_EQ(instance.GetPlaybackState(&state), OK);
  EXPECT_EQ(state, PLAYBACK_STOPPED);
}

TEST_F(StudioTest, StatisticsReportQueueAndHandles)
{
  LoadBoth();
  Studio::EventInstance instance = Make("event:/Shot");
  ASSERT_EQ(instance.Start(), OK);
  BufferUsage usage;
  ASSERT_EQ(m_studio.GetBufferUsage(&usage), OK);
  // The queued start is still waiting here. The Update below drains the queue to 0, while the peak
  // keeps its earlier value.
  EXPECT_GT(usage.studioCommandQueue.currentUsage, 0);
  EXPECT_GT(usage.studioCommandQueue.capacity, usage.studioCommandQueue.currentUsage);
  EXPECT_GT(usage.studioHandle.currentUsage, 0);
  Update();
  ASSERT_EQ(m_studio.GetBufferUsage(&usage), OK);
  EXPECT_EQ(usage.studioCommandQueue.currentUsage, 0);
  EXPECT_GT(usage.studioCommandQueue.peakUsage, 0);
  CpuUsage cpu;
  EXPECT_EQ(m_studio.GetCpuUsage(&cpu), OK);
  EXPECT_GE(cpu.studioUsage, 0.0f);
}

namespace
{
  struct BankCase
  {
    const char *name;
    const char *text;
    Result result;
    size_t buses, events, strings;
  };

  // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
  // BankCase; without it a failure would print the raw bytes of the struct.
  void PrintTo(const BankCase &c, std::ostream *out) { *out << c.name; }

  class BankParse : public ::testing::TestWithParam<BankCase>
  {
  };

  // Each name becomes part of a test's name, so it must be unique and hold only letters, digits
  // and underscores. Note the difference in AllRecords: an unknown field such as future=7 is
  // accepted, whereas an unknown record such as vca spoils the bank.
  const BankCase kBankCases[] = {
    {"HeaderOnly", "QBANK 1\n", OK, 0, 0, 0},
    {"CommentsAndBlankLinesAndCrLf", "# made by hand\r\nQBANK 1\r\n\r\n  # note\r\n", OK, 0, 0, 0},
    {"AllRecords",
     "QBANK 1\n"
     "bus id={00000000-0000-0000-0000-000000000001} path=\"bus:/SFX/Loud\"\n"
     "event id={00000000-0000-0000-0000-000000000002} path=\"event:/A b\" file=\"x y.wav\" loop=1 volume=0.25 "
     "parameters=2 bus=\"bus:/SFX/Loud\" future=7\n"
     "string id={00000000-0000-0000-0000-000000000002} path=\"event:/A b\"\n",
     OK, 1, 1, 1},
    {"MissingHeader", "bus id={00000000-0000-0000-0000-000000000001} path=\"bus:/\"\n", ERR_FILE_BAD, 0, 0, 0},
    {"Empty", "", ERR_FILE_BAD, 0, 0, 0},
    {"WrongVersion", "QBANK 2\n", ERR_FILE_BAD, 0, 0, 0},
    {"UnknownRecord", "QBANK 1\nvca id={00000000-0000-0000-0000-000000000001} path=\"vca:/\"\n", ERR_FILE_BAD, 0, 0, 0},
    {"BadId", "QBANK 1\nbus id={nope} path=\"bus:/\"\n", ERR_FILE_BAD, 0, 0, 0},
    {"BusPathWithoutPrefix", "QBANK 1\nbus id={00000000-0000-0000-0000-000000000001} path=\"Music\"\n", ERR_FILE_BAD,
     0, 0, 0},
    {"EventWithoutFile", "QBANK 1\nevent id={00000000-0000-0000-0000-000000000001} path=\"event:/A\"\n",
     ERR_FILE_BAD, 0, 0, 0},
    {"NegativeVolume",
     "QBANK 1\nevent id={00000000-0000-0000-0000-000000000001} path=\"event:/A\" file=\"a.wav\" volume=-1\n",
     ERR_FILE_BAD, 0, 0, 0},
    {"TooManyParameters",
     "QBANK 1\nevent id={00000000-0000-0000-0000-000000000001} path=\"event:/A\" file=\"a.wav\" parameters=65\n",
     ERR_FILE_BAD, 0, 0, 0},
    {"LoopNotABoolean",
     "QBANK 1\nevent id={00000000-0000-0000-0000-000000000001} path=\"event:/A\" file=\"a.wav\" loop=yes\n",
     ERR_FILE_BAD, 0, 0, 0},
    {"UnterminatedQuote", "QBANK 1\nstring id={00000000-0000-0000-0000-000000000001} path=\"event:/A\n",
     ERR_FILE_BAD, 0, 0, 0},
    {"FieldTwice",
     "QBANK 1\nstring id={00000000-0000-0000-0000-000000000001} path=\"event:/A\" path=\"event:/B\"\n",
     ERR_FILE_BAD, 0, 0, 0},
  };
}

TEST_P(BankParse, ReadsGoodBanksAndRefusesBadOnesWhole)
{
  const BankCase &c = GetParam();
  Studio::BankContents contents;
  std::string error;
  EXPECT_EQ(Studio::ParseBank(c.text, &contents, &error), c.result) << error;
  // For a refused bank the expected counts are zero, so the contents must come back empty.
  EXPECT_EQ(contents.buses.size(), c.buses);
  EXPECT_EQ(contents.events.size(), c.events);
  EXPECT_EQ(contents.strings.size(), c.strings);
  if (c.result != OK)
  {
    EXPECT_FALSE(error.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BankParse, ::testing::ValuesIn(kBankCases),
                         [](const ::testing::TestParamInfo<BankCase> &info) { return info.param.name; });

TEST(BankWrite, WrittenBankReadsBackTheSame)
{
  Studio::BankContents contents;
  Studio::BankEvent event;
  ParseGuid("{00000000-0000-0000-0000-000000000002}", &event.id);
  // The spaces in the path and file check that the writer quotes values the way the parser reads
  // them.
  event.path = "event:/coin 3";
  event.file = "samples/coin 3.wav";
  event.loop = true;
  event.volume = 0.95f;
  event.parameterCount = 2;
  event.bus = "bus:/Music";
  contents.events.push_back(event);
  Studio::BankContents back;
  std::string error;
  ASSERT_EQ(Studio::ParseBank(Studio::WriteBank(contents), &back, &error), OK) << error;
  ASSERT_EQ(back.events.size(), 1u);
  EXPECT_EQ(back.events[0].id, event.id);
  EXPECT_EQ(back.events[0].path, event.path);
  EXPECT_EQ(back.events[0].file, event.file);
  EXPECT_TRUE(back.events[0].loop);
  // Compared exactly: 0.95 has no exact binary form, so the written digits must lead back to the
  // very same float.
  EXPECT_EQ(back.events[0].volume, 0.95f);
  EXPECT_EQ(back.events[0].parameterCount, 2);
  EXPECT_EQ(back.events[0].bus, "bus:/Music");
}
