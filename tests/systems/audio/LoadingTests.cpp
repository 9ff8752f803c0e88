/*
 * Checks what the audio system loads at start: the banks and the bus named in GUIDs.txt, the
 * events inside those banks, and the loose sound files beside the list. A test first writes its
 * folder and only then starts the system, because the loading happens during the start. The
 * results are then read back through the sound table, the bank paths, the bus id and the captured
 * log. Unusable lists, bank names and bank files must cost a log line and not the running system.
 * The last test runs against the game's generated content instead of a temporary folder.
 */
#include "systems/audio/AudioFixture.h"

#include "systems/audio/SoundEvent.h"
#include "systems/audio/SoundFile.h"

#include "engine/debug/ContentFile.h"
#include "support/PipeContentFile.h"

#include <filesystem>
#include <fstream>
#include <functional>

using namespace AudioTest;
using Framework::SoundEvent;
using Framework::SoundFile;

namespace
{
  // One GUIDs.txt text with the result it must give. The bank names serve twice: the test creates
  // a file for each and then expects exactly those paths back.
  struct GuidCase
  {
    const char *name;
    const char *guids;
    std::vector<std::string> banks;  // names under FMOD_Banks, in load order
    // The id GetBusId must report after the load, compared as text with its braces.
    const char *busId;
  };

  // No list names the strings bank, yet every row expects it last, so the loader adds it by
  // itself. Both \n and \r\n endings appear: "bank:/Master Bank\r\n" must give "Master Bank.bank",
  // with the inner space kept and no carriage return left in the name. A later bus replaces an
  // earlier one, so b001 wins over b000; the reverb row puts b002 after b001 and still expects
  // b001, which shows that reverb buses are passed over.
  const GuidCase kGuidCases[] = {
    {"TwoBanksAndABus",
     "{00000000-0000-0000-0000-00000000a001} bank:/Alpha\n"
     "{00000000-0000-0000-0000-00000000a002} bank:/Beta\n"
     "{00000000-0000-0000-0000-00000000b001} bus:/Music\n",
     {"Alpha.bank", "Beta.bank", "Master Bank.strings.bank"},
     "{00000000-0000-0000-0000-00000000b001}"},
    {"ReverbNeverBecomesTheBus",
     "{00000000-0000-0000-0000-00000000b001} bus:/Music\n"
     "{00000000-0000-0000-0000-00000000b002} bus:/Reverb\n",
     {"Master Bank.strings.bank"},
     "{00000000-0000-0000-0000-00000000b001}"},
    {"OnlyReverbLeavesNoBus", "{00000000-0000-0000-0000-00000000b002} bus:/Music/Reverb\r\n",
     {"Master Bank.strings.bank"}, ""},
    {"LaterBusReplacesEarlier",
     "{00000000-0000-0000-0000-00000000b000} bus:/\r\n"
     "{00000000-0000-0000-0000-00000000b001} bus:/Music\r\n",
     {"Master Bank.strings.bank"},
     "{00000000-0000-0000-0000-00000000b001}"},
    {"BankNamesKeepTheirSpaces", "{00000000-0000-0000-0000-00000000a001} bank:/Master Bank\r\n",
     {"Master Bank.bank", "Master Bank.strings.bank"}, ""},
  };

  // GoogleTest finds this by argument-dependent lookup, so it has to stay in GuidCase's own
  // namespace. Failures then show the case name instead of the struct's raw bytes.
  void PrintTo(const GuidCase &c, std::ostream *out) { *out << c.name; }

  class GuidFile : public AudioSystemTest, public ::testing::WithParamInterface<GuidCase>
  {
  };
}

TEST_P(GuidFile, LoadsTheNamedBanksInOrderAndTakesTheBus)
{
  const GuidCase &c = GetParam();
  WriteText(m_folder / "GUIDs.txt", c.guids);
  // Every bank file gets the same text. Its bus carries b001, the id expected by the rows that end
  // up with a bus.
  for (const std::string &bank : c.banks)
    WriteText(m_folder / ("FMOD_Banks/" + bank),
              "QBANK 1\nbus id={00000000-0000-0000-0000-00000000b001} path=\"bus:/Music\"\n");
  Start();
  // The expected paths come from AudioPath, as the loader's folder layout is not this test's
  // concern. Comparing whole vectors checks the order and the number of banks as well as the
  // names.
  std::vector<std::string> expected;
  for (const std::string &bank : c.banks)
    expected.push_back(m_audio->AudioPath(bank, 0));
  EXPECT_EQ(m_audio->GetBankPaths(), expected);
  EXPECT_EQ(m_audio->GetBusId(), c.busId);
  EXPECT_EQ(m_log.Count("FMOD error!"), 0) << m_log.Text();
}

// The case name becomes part of the test's name, so it must be unique and hold only characters
// GoogleTest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, GuidFile, ::testing::ValuesIn(kGuidCases),
                         [](const ::testing::TestParamInfo<GuidCase> &info) { return info.param.name; });

TEST_F(AudioSystemTest, EventsAndLooseFilesShareTheTableByName)
{
  WriteStandardFolder(m_folder);
  Start();
  // FindSound returns the common base, and the cast tells which kind of sound holds the name. The
  // event keeps its folder, "SFX/Jump", so it does not collide with the loose file "Jump".
  auto *event = dynamic_cast<SoundEvent *>(m_audio->FindSound("SFX/Jump"));
  ASSERT_NE(event, nullptr);
  EXPECT_TRUE(event->GetDescription().IsValid());
  EXPECT_EQ(Platform::Audio::FormatGuid(event->GetGuid()), "{00000000-0000-0000-0000-00000000e001}");
  EXPECT_NE(dynamic_cast<SoundEvent *>(m_audio->FindSound("Theme")), nullptr);
  EXPECT_NE(dynamic_cast<SoundFile *>(m_audio->FindSound("Jump")), nullptr);
  // The "event:/" prefix is cut off before the name enters the table, so the full path finds
  // nothing.
  EXPECT_EQ(m_audio->FindSound("event:/SFX/Jump"), nullptr);
  // The names come in plain character order, which puts capitals before small letters: "Theme"
  // stands before "blip".
  EXPECT_EQ(m_audio->GetSoundNames(), (std::vector<std::string>{"Jump", "SFX/Jump", "Theme", "blip", "music_loop"}));
  EXPECT_FALSE(m_audio->GetBus().IsNull());
  EXPECT_EQ(m_log.Count("FMOD error!"), 0) << m_log.Text();
}

TEST_F(AudioSystemTest, ALooseFileReplacesAnEventOfTheSameName)
{
  WriteStandardFolder(m_folder);
  // The standard folder already has an event called "Theme", as the test above shows. This file
  // claims the same key, and the loose file must win.
  WriteTone(m_folder / "Theme.wav", 0.05);
  Start();
  EXPECT_NE(dynamic_cast<SoundFile *>(m_audio->FindSound("Theme")), nullptr);
}

namespace
{
  // A file to create and the name it must be found under.
  struct FileCase
  {
    const char *file;
    const char *name;  // the table name, or null when the file must be skipped
  };

  // Only the last extension is cut off, so "a.b.wav" becomes "a.b". The match is exact: "WAV"
  // differs by case, "aiff" is not "aif", and "wav" alone has no dot. "sub/Deep.wav" has a good
  // extension but lies one folder down.
  const FileCase kFileCases[] = {
    {"Jump.wav", "Jump"},   {"coin 3.wav", "coin 3"},   {"Laser.aif", "Laser"},     {"Theme.mp3", "Theme"},
    {"a.b.wav", "a.b"},     {"Theme.WAV", nullptr},     {"Theme.aiff", nullptr},    {"Theme.ogg", nullptr},
    {"notes.txt", nullptr}, {"sub/Deep.wav", nullptr},  {"wav", nullptr},
  };
}

TEST_F(AudioSystemTest, LooseFilesNeedAnExactExtensionInTheFolderItself)
{
  // The list may be empty but has to exist: without it the table stays empty, even with loose
  // files present.
  WriteText(m_folder / "GUIDs.txt", "");
  for (const FileCase &c : kFileCases)
  {
    const std::string path = m_folder / c.file;
    // The search also matches "Theme.aiff", so that file holds real AIFF data and only its name
    // can be the reason it is skipped. The other files get the same tone data whatever their
    // extension.
    if (std::string(c.file).find(".aif") != std::string::npos)
      WriteAiff(path, 0.05);
    else
      WriteTone(path, 0.05);
  }
  // A folder with a fitting extension must not be taken for a sound file.
  std::filesystem::create_directories(m_folder.Path() / "folder.wav");
  Start();
  // Counted from the rows that have a name, five of them here, so a new row needs no second edit.
  size_t expected = 0;
  for (const FileCase &c : kFileCases)
    if (c.name)
    {
      ++expected;
      EXPECT_NE(dynamic_cast<SoundFile *>(m_audio->FindSound(c.name)), nullptr) << c.file;
    }
  // The exact count also catches a skipped file that slipped in under a name nobody looks up.
  EXPECT_EQ(m_audio->GetSoundCount(), expected);
  EXPECT_EQ(m_audio->FindSound("Deep"), nullptr);
  EXPECT_EQ(m_audio->FindSound("folder"), nullptr);
}

TEST_F(AudioSystemTest, FilesAboveTheThresholdAreStreamed)
{
  WriteText(m_folder / "GUIDs.txt", "");
  // The limit itself still loads into memory: 500000 is not streamed, while 500001 is.
  WriteWavOfSize(m_folder / "exact.wav", 500000);
  WriteWavOfSize(m_folder / "over.wav", 500001);
  WriteWavOfSize(m_folder / "small.wav", 2000);
  Start();
  const std::pair<const char *, bool> cases[] = {{"exact", false}, {"over", true}, {"small", false}};
  for (const auto &[name, stream] : cases)
  {
    auto *file = dynamic_cast<SoundFile *>(m_audio->FindSound(name));
    ASSERT_NE(file, nullptr) << name;
    EXPECT_EQ(file->IsStream(), stream) << name;
    // Starts as the opposite of the expected answer, so a call that returns OK without writing the
    // flag still fails the check below.
    bool isStream = !stream;
    EXPECT_EQ(file->GetSound().IsStream(&isStream), Platform::Audio::OK) << name;
    EXPECT_EQ(isStream, stream) << name;
  }
}

TEST_F(AudioSystemTest, MissingGuidFileLogsAnErrorAndLeavesAnEmptyTable)
{
  WriteTone(m_folder / "Jump.wav", 0.05);
  Start();
  // The one missing file must give one error line, not a chain of follow-up errors. Jump.wav is
  // there but stays out of the table, so a failed list also stops the loading of loose files.
  EXPECT_EQ(m_log.Count("[ERROR]"), 1) << m_log.Text();
  EXPECT_EQ(m_log.Count("Invalid File"), 1);
  EXPECT_EQ(m_audio->GetSoundCount(), 0u);
  Framework::SoundInstance record;
  EXPECT_FALSE(m_audio->Play("Jump", &record));
  // The rest of the system still works: volumes, pause, update, statistics.
  m_audio->SetMusicVolume(0.5f);
  EXPECT_EQ(m_audio->GetMusicVolume(), 0.5f);
  Update();
  EXPECT_NE(m_audio->GetDebugData(), nullptr);
}

// The list is read through the one open of every content file: a folder, a
// pipe (whose reader would wait for a writer), a link to an endless device or
// a file far larger than any list is refused at once with one clear line.
TEST_F(AudioSystemTest, AGuidFileThatIsNoListLogsOneClearError)
{
  struct Case
  {
    const char *what;
    // Puts the unsuitable thing at the path where the list is expected.
    std::function<void(const std::filesystem::path &)> make;
    const char *logged;
  };
  const Case cases[] = {
    {"a folder", [](const std::filesystem::path &at) { std::filesystem::create_directories(at); },
     "GUIDs.txt is a folder or another non-file"},
    {"a link to an endless device",
     [](const std::filesystem::path &at) { std::filesystem::create_symlink("/dev/zero", at); },
     "GUIDs.txt is a folder or another non-file"},
    {"a file larger than any list",
     [](const std::filesystem::path &at) {
       // The file has to exist before resize_file can change its size. Growing it this way reaches
       // one byte past the limit without writing the content out.
       std::ofstream(at).flush();
       std::filesystem::resize_file(at, Framework::CONTENT_FILE_LIMIT + 1);
     },
     "GUIDs.txt cannot be opened"},
  };
  for (const Case &c : cases)
  {
    // Each case has its own folder, log and system, so the counts of one below belong to that case
    // alone. The log capture is made before the system starts, or the errors of the start would be
    // missed.
    TempFolder folder;
    WriteTone(folder / "Jump.wav", 0.05);
    c.make(folder / "GUIDs.txt");
    LogCapture log;
    Framework::VantorAudio audio(folder.Path().string());
    audio.Initialize();
    EXPECT_EQ(log.Count("[ERROR]"), 1) << c.what << "\n" << log.Text();
    EXPECT_EQ(log.Count(c.logged), 1) << c.what << "\n" << log.Text();
    EXPECT_EQ(audio.GetSoundCount(), 0u) << c.what;
    audio.Update(0.0167f);
    EXPECT_NE(audio.GetDebugData(), nullptr) << c.what;
    audio.Shutdown();
  }
}

// A pipe as the list: the start does not wait for a writer (the pipe's
// watchdog would end the wait after minutes, and the test fails then).
TEST_F(AudioSystemTest, AGuidFileThatIsAPipeIsRefusedWithoutWaiting)
{
  WriteTone(m_folder / "Jump.wav", 0.05);
  TestSupport::PipeContentFile pipe(m_folder / "GUIDs.txt");
  // Without a pipe the start would merely find no list, which is a different failure, so the test
  // can't go on.
  ASSERT_TRUE(pipe.Made());
  Start();
  EXPECT_FALSE(pipe.Done()) << "the list's read waited for a writer";
  EXPECT_EQ(m_log.Count("[ERROR]"), 1) << m_log.Text();
  EXPECT_EQ(m_log.Count("GUIDs.txt is a folder or another non-file"), 1) << m_log.Text();
  EXPECT_EQ(m_audio->GetSoundCount(), 0u);
}

// A bank's name comes from the list: one that leads out of the bank folder
// is refused before anything is opened, with one line, and the rest load.
TEST_F(AudioSystemTest, ABankNameLeadingOutOfItsFolderIsRefused)
{
  WriteStandardFolder(m_folder);
  // A bank outside the bank folder that the names below would reach.
  WriteText(m_folder / "outside/Evil.bank", kGameBankText);
  // The two added names try two ways out: one climbs with "..", from FMOD_Banks to
  // outside/Evil.bank, and the other puts the file's full path after "bank:/". The usual list
  // comes first, so the good bank has to load beside them.
  WriteText(m_folder / "GUIDs.txt", std::string(kGuidsText) +
                                      "{00000000-0000-0000-0000-00000000a002} bank:/../outside/Evil\r\n"
                                      "{00000000-0000-0000-0000-00000000a003} bank:/" +
                                      (m_folder / "outside/Evil") + "\r\n");
  Start();
  // Two refused names give two lines of each kind, one with the reason and one naming the effect.
  EXPECT_EQ(m_log.Count("can't be used as a content file name"), 2) << m_log.Text();
  EXPECT_EQ(m_log.Count("Sound bank not loaded"), 2) << m_log.Text();
  EXPECT_EQ(m_audio->GetBankPaths(), (std::vector<std::string>{m_audio->AudioPath("Game.bank", 0),
                                                                m_audio->AudioPath("Master Bank.strings.bank", 0)}));
  // AudioPath turns the same name down when asked directly, so the check does not depend on the
  // list being read.
  EXPECT_EQ(m_audio->AudioPath("../outside/Evil.bank", 0, nullptr), "");
  EXPECT_NE(m_audio->FindSound("Jump"), nullptr);
}

TEST_F(AudioSystemTest, BrokenBankIsLoggedAndTheRestLoads)
{
  WriteStandardFolder(m_folder);
  // Replaces the good bank with one whose header is in order but whose event id can't be read as a
  // GUID.
  WriteText(m_folder / "FMOD_Banks/Game.bank", "QBANK 1\nevent id={bad} path=\"event:/SFX/Jump\"\n");
  Start();
  EXPECT_EQ(m_log.Count("Sound bank not loaded"), 1) << m_log.Text();
  EXPECT_NE(m_audio->FindSound("Jump"), nullptr);
  // A bank that failed to load leaves no path behind, while the strings bank after it is still
  // loaded.
  EXPECT_EQ(m_audio->GetBankPaths(), (std::vector<std::string>{m_audio->AudioPath("Master Bank.strings.bank", 0)}));
}

TEST(AudioContent, EverySoundTheGamePlaysIsInTheBuiltContent)
{
  // There is no fixture here, so the test picks the driver itself before the system is
  // initialized.
  UseSilentDriver();
  const std::string folder = std::string(QUORVIK_SOURCE_DIR) + "/content/Audio/";
  if (!std::filesystem::exists(folder + "GUIDs.txt"))
    GTEST_SKIP() << "content not generated; build the target 'content'";
  LogCapture log;
  Framework::VantorAudio audio(folder);
  audio.Initialize();
  std::vector<std::string> names = {
    "robot_startup", "hit1", "Laser_Shot", "laser1", "Shotgun_Shot", "weapon_rocket", "Pickup_Shield",
    "Pickup_Damage", "Pickup_Explosive", "weapon_pickup", "explosion_00", "explosion_01", "explosion_02",
    "explosion_03", "death_explosion", "saw", "jump1", "jump2", "dash", "crowd_cheer00", "crowd_cheer01",
    "crowd_approve00", "crowd_approve02", "crowd_disapprove00", "crowd_disapprove01", "switch_on", "switch_off",
    "switch_0", "switch_1", "switch_2", "switch_3", "switch_4", "power_shutdown", "three_quick_beeps",
    "slot_digital_bell2", "slot_digital_spin2", "slot_digital_reelStop", "slot_digital_win", "slot_digital_coin",
    "slot_coin_jackpot", "swoosh_low", "swoosh_medium", "impact1", "select", "digital_thud", "digital_thud2",
    "warning", "QuelmBass", "quelm"};
  // Adds "coin 0" to "coin 9".
  for (int digit = 0; digit <= 9; ++digit)
    names.push_back("coin " + std::to_string(digit));
  for (const std::string &name : names)
    EXPECT_NE(audio.FindSound(name), nullptr) << name;
  // The two names differ in more than case: "QuelmBass" must come from a bank and "quelm" from a
  // loose file.
  EXPECT_NE(dynamic_cast<SoundEvent *>(audio.FindSound("QuelmBass")), nullptr);
  auto *music = dynamic_cast<SoundFile *>(audio.FindSound("quelm"));
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsStream());
  EXPECT_EQ(log.Count("[ERROR]"), 0) << log.Text();

  // The level music streams in the music group; the lobby's bass loops on the music bus.
  Framework::SoundInstance level(0.5f);
  level.m_mode = Framework::SoundInstance::MODE_LOOPED;
  level.m_music = true;
  ASSERT_TRUE(audio.Play("quelm", &level));
  Framework::SoundInstance lobby(0.95f);
  lobby.m_mode = Framework::SoundInstance::MODE_LOOPED;
  ASSERT_TRUE(audio.Play("QuelmBass", &lobby));
  // The updates give both sounds time to start before the channels are counted.
  PumpFor([&] { audio.Update(0.0167f); }, 0.1);
  int playing = 0;
  audio.GetLowLevelSystem().GetChannelsPlaying(&playing);
  EXPECT_EQ(playing, 2);
  Platform::Audio::Channel channel;
  // The record holds only a channel index, so the channel is looked up first and then asked for
  // its group.
  audio.GetLowLevelSystem().GetChannel(level.m_channelIndex, &channel);
  Platform::Audio::ChannelGroup group;
  ASSERT_EQ(channel.GetChannelGroup(&group), Platform::Audio::OK);
  EXPECT_EQ(group, audio.GetMusicGroup());
  EXPECT_TRUE(audio.StopSound(&level));
  EXPECT_TRUE(audio.StopSound(&lobby));
  // The stops are followed by an update before the count is read again.
  audio.Update(0.0167f);
  audio.GetLowLevelSystem().GetChannelsPlaying(&playing);
  EXPECT_EQ(playing, 0);
  EXPECT_EQ(log.Count("[ERROR]"), 0) << log.Text();
  audio.Shutdown();
}
