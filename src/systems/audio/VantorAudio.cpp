/*
 * Runs the FMOD Studio and low-level systems and keeps one table of playable sounds by name.
 * Initialize reads the audio list, loads the banks it names, then fills the table with the events
 * and the loose files of the audio folder. Play looks a name up and lets the entry start itself,
 * leaving in the caller's record what StopSound later needs. Update must run regularly for FMOD to
 * make progress. The sounds have to be destroyed before the Studio system is released, which both
 * Shutdown and the destructor respect.
 */
#include "systems/audio/VantorAudio.h"

#include "components/audio/SoundEmitter.h"
#include "components/audio/SoundPlayer.h"
#include "engine/core/Message.h"
#include "engine/debug/ContentFile.h"
#include "engine/debug/LogQuote.h"
#include "engine/debug/TraceLog.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/ContentPath.h"
#include "engine/factory/Factory.h"
#include "systems/audio/FmodCheck.h"
#include "systems/audio/SoundEvent.h"
#include "systems/audio/SoundFile.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace Framework
{
  using namespace Platform::Audio;

  VantorAudio *g_Audio = nullptr;
  ChannelGroup g_AudioMasterGroup;
  Dsp g_AudioMasterDsp;

  namespace
  {
    // std::getline removes only the line feed, so a list with Windows line endings would otherwise
    // leave a carriage return at the end of every bank and event name.
    void TrimLineEnd(std::string &line)
    {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    }

    // A volume from a script: NaN is refused, the rest held to 0..1.
    bool ClampVolume(float volume, const char *what, float *out)
    {
      // NaN needs its own test because std::clamp would pass it through: all its comparisons with
      // NaN are false. On refusal *out is left untouched, so the stored volume survives.
      if (std::isnan(volume))
      {
        Trace(TRACE_WARNING, "%s: not a number, volume unchanged", what);
        return false;
      }
      *out = std::clamp(volume, 0.0f, 1.0f);
      return true;
    }
  }

  VantorAudio::VantorAudio(std::string audioFolder) : m_audioFolder(std::move(audioFolder))
  {
    // AudioPath joins folder and name without adding a separator, so the slash has to be there. An
    // empty folder stays empty, as a lone slash would mean the root.
    if (!m_audioFolder.empty() && m_audioFolder.back() != '/')
      m_audioFolder.push_back('/');
    ResetFmodResultLog();
    g_Audio = this;
  }

  VantorAudio::~VantorAudio()
  {
    // The sounds free their audio while the system still knows it.
    m_sounds.clear();
    // Releasing the Studio system also frees the low-level system it owns, so m_lowLevel gets no
    // release of its own.
    if (m_studio.IsValid())
      CheckFmodResult(m_studio.Release());
    m_banks.clear();
    g_AudioMasterGroup = ChannelGroup();
    g_AudioMasterDsp = Dsp();
    // If another audio system was constructed since, the pointer is already that one's and must
    // stay.
    if (g_Audio == this)
      g_Audio = nullptr;
  }

  std::string VantorAudio::AudioPath(const std::string &name, int kind, std::string *refusal) const
  {
    // The names come from the audio list; they are judged as every content
    // file name is, and the path keeps its place under this system's folder.
    const std::string path = kind == 1
                               ? ContentPath(ContentKind::AudioList, name, "The audio list is not read", refusal)
                               : ContentPath(ContentKind::Bank, name, "Sound bank not loaded", refusal);
    if (path.empty())
      return path;
    // Replaces the leading AUDIO_FOLDER, by its length, with this system's folder. With the folder
    // "test/", AUDIO_FOLDER followed by "FMOD_Banks/a.bank" becomes "test/FMOD_Banks/a.bank".
    return m_audioFolder + path.substr(std::strlen(AUDIO_FOLDER));
  }

  void VantorAudio::Initialize()
  {
    CheckFmodResult(Studio::System::Create(&m_studio, Studio::STUDIO_VERSION));
    CheckFmodResult(m_studio.Initialize(kMaxChannels, Studio::STUDIO_INIT_NORMAL, INIT_NORMAL));
    CheckFmodResult(m_studio.GetLowLevelSystem(&m_lowLevel));

    // Without a sound device the output goes nowhere, but the system keeps running and the rest of
    // the start-up goes on as usual.
    int drivers = 0;
    CheckFmodResult(m_lowLevel.GetNumDrivers(&drivers));
    if (drivers == 0)
      CheckFmodResult(m_lowLevel.SetOutput(OUTPUT_NOSOUND));

    // The list is read through the one open every content file takes: a
    // pipe, a device or a huge file there is refused at once, with its line.
    const std::string guidPath = AudioPath(m_guidFileName, 1);
    std::vector<std::uint8_t> bytes;
    std::string refusal;
    // An empty path means the name was refused; AudioPath has logged why, since no refusal string
    // was passed. It is then handled like a missing file.
    const ContentFileState state =
      guidPath.empty() ? ContentFileState::Missing
                       : ReadContentFile(guidPath, "audio list", bytes, CONTENT_FILE_LIMIT, &refusal);
    if (state == ContentFileState::NotAFile)
      Trace(TRACE_ERROR,
            "Invalid File: %s is a folder or another non-file, not a list; no banks or sound files are loaded",
            LogText(guidPath).c_str());
    else if (state != ContentFileState::Readable)
      Trace(TRACE_ERROR, "Invalid File: %s cannot be opened%s%s; no banks or sound files are loaded",
            LogText(guidPath).c_str(), refusal.empty() ? "" : ": ", refusal.c_str());
    std::istringstream guids(std::string(bytes.begin(), bytes.end()));

    CheckFmodResult(m_lowLevel.GetMasterChannelGroup(&g_AudioMasterGroup));
    CheckFmodResult(m_lowLevel.CreateDSPByType(kMasterDspType, &g_AudioMasterDsp));
    CheckFmodResult(g_AudioMasterGroup.AddDSP(0, g_AudioMasterDsp));
    CheckFmodResult(g_AudioMasterGroup.SetVolume(1.0f));

    // Both groups must exist before LoadSoundFiles, which hands them to each file. Placed under
    // the master group, they follow its volume and its pause.
    CheckFmodResult(m_lowLevel.CreateChannelGroup("Music", &m_musicGroup));
    CheckFmodResult(m_lowLevel.CreateChannelGroup("SFX", &m_sfxGroup));
    CheckFmodResult(g_AudioMasterGroup.AddGroup(m_musicGroup));
    CheckFmodResult(g_AudioMasterGroup.AddGroup(m_sfxGroup));

    if (state == ContentFileState::Readable)
    {
      // The order matters: events are looked up in banks that are already loaded, and loose files
      // go into the same table last. With an event "door" and a file "door.wav", the name "door"
      // plays the file.
      LoadBanks(guids);
      LoadEvents(guids);
      LoadSoundFiles();
      if (!m_busId.empty())
      {
        CheckFmodResult(m_studio.GetBus(m_busId.c_str(), &m_bus));
        // A bus has a channel group only while something needs it. The lock keeps it in being, so
        // that SetMusicVolume can ask for it.
        CheckFmodResult(m_bus.LockChannelGroup());
      }
    }

    // Until this exists, GetDebugData answers null.
    m_debugData = std::make_unique<AudioDebugData>();
  }

  void VantorAudio::LoadBanks(std::istream &guids)
  {
    // Reading to the end leaves the stream in a failed state in which seekg does nothing, so the
    // flags are cleared before rewinding. This lets several passes share one stream.
    guids.clear();
    guids.seekg(0);
    std::string line;
    while (std::getline(guids, line))
    {
      TrimLineEnd(line);
      // "{id} bank:/Music" loads "Music.bank"; 6 is the length of "bank:/". From a bus line the
      // text before the first space, the id, is kept, and when several bus lines qualify the last
      // one wins.
      const size_t bank = line.find("bank:/");
      if (bank != std::string::npos)
        LoadBank(line.substr(bank + 6) + ".bank");
      else if (line.find("bus:/") != std::string::npos && line.find("Reverb") == std::string::npos)
        m_busId = line.substr(0, line.find(' '));
    }
    // The strings bank holds the table from paths to ids. Without it, the lookups by "event:/..."
    // path in SoundEvent would fail.
    LoadBank("Master Bank.strings.bank");
  }

  void VantorAudio::LoadBank(const std::string &name)
  {
    Studio::Bank bank;
    std::string refusal;
    const std::string path = AudioPath(name, 0, &refusal);
    if (path.empty())
    {
      Trace(TRACE_ERROR, "%s", refusal.c_str());
      return;
    }
    // CheckFmodResult keeps quiet about a repeated code, so the reason is traced here for each
    // bank that fails. A failed bank is left out of m_banks and the others still load.
    if (CheckFmodResult(m_studio.LoadBankFile(path.c_str(), Studio::LOAD_BANK_NORMAL, &bank)))
    {
      std::string why;
      m_studio.GetLastLoadError(&why);
      Trace(TRACE_ERROR, "Sound bank not loaded: %s", why.c_str());
      return;
    }
    // Asks for the samples now, not when an event first plays.
    CheckFmodResult(bank.LoadSampleData());
    m_banks.push_back(bank);
  }

  void VantorAudio::LoadEvents(std::istream &guids)
  {
    guids.clear();
    guids.seekg(0);
    std::string line;
    while (std::getline(guids, line))
    {
      TrimLineEnd(line);
      const size_t event = line.find("event:/");
      if (event == std::string::npos)
        continue;
      // Only the part up to the first slash is cut off: "{id} event:/Music/Theme" gives the path
      // "event:/Music/Theme" and the table name "Music/Theme".
      const std::string path = line.substr(event);
      const std::string name = path.substr(path.find('/') + 1);
      m_sounds[name] = std::make_unique<SoundEvent>(m_studio, path);
    }
  }

  void VantorAudio::LoadSoundFiles()
  {
    namespace fs = boost::filesystem;
    // The calls that take an error code report failure through it and do not throw, so an
    // unreadable folder or file is passed over.
    boost::system::error_code error;
    const fs::path folder(m_audioFolder);
    if (!fs::exists(folder, error) || !fs::is_directory(folder, error))
      return;
    std::vector<fs::path> entries;
    // Only the folder itself is listed, not its subfolders. An error ends the listing but keeps
    // the entries found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      entries.push_back(it->path());
    // Sorted, so a name that two files share ends up the same on every run.
    std::sort(entries.begin(), entries.end());
    for (const fs::path &entry : entries)
    {
      // The comparison is case-sensitive: "door.WAV" is not picked up.
      const std::string extension = entry.extension().string();
      if (extension != ".wav" && extension != ".mp3" && extension != ".aif")
        continue;
      if (!fs::is_regular_file(entry, error))
        continue;
      const unsigned long long size = fs::file_size(entry, error);
      if (error)
        continue;
      const std::string path = entry.generic_string();
      const size_t slash = path.find_last_of('/');
      // The last dot ends the name, so "content/Audio/door.open.wav" is played as "door.open".
      const size_t dot = path.find_last_of('.');
      const size_t begin = slash == std::string::npos ? 0 : slash + 1;
      const std::string name = path.substr(begin, dot - begin);
      // A later entry replaces an earlier one of the same name: "door.mp3" sorts before
      // "door.wav", so the wav stays. A file of exactly 500000 bytes is still loaded whole.
      m_sounds[name] = std::make_unique<SoundFile>(m_lowLevel, path, m_musicGroup, m_sfxGroup, size > kStreamThreshold);
    }
  }

  void VantorAudio::Update(float)
  {
    // The Studio update carries out the queued commands and updates the low-level system too, so
    // no second call is needed.
    if (m_studio.IsValid())
      CheckFmodResult(m_studio.Update());
  }

  // Silences the game while its window is inactive by pausing the master group, which holds the
  // channels where they are instead of stopping them.
  void VantorAudio::ReceiveMessage(Message *message)
  {
    if (!message)
      return;
    if (message->m_id == MSG_WINDOW_DEACTIVATED)
      CheckFmodResult(g_AudioMasterGroup.SetPaused(true));
    else if (message->m_id == MSG_WINDOW_ACTIVATED)
      CheckFmodResult(g_AudioMasterGroup.SetPaused(false));
  }

  // Empties the table while FMOD is still alive, so each sound can free its data. The Studio
  // system itself lives on until the destructor; after this call Play finds no names.
  void VantorAudio::Shutdown()
  {
    m_sounds.clear();
    m_debugData.reset();
  }

  // Refills one block at each call and returns a pointer to it. The block belongs to this object
  // and is gone after Shutdown, so callers must not free or keep it.
  void *VantorAudio::GetDebugData()
  {
    if (!m_debugData)
      return nullptr;
    CheckFmodResult(m_studio.GetCpuUsage(&m_debugData->m_cpuUsage));
    CheckFmodResult(m_lowLevel.GetChannelsPlaying(&m_debugData->m_channelsPlaying));
    int current = 0;
    CheckFmodResult(MemoryGetStats(&current, &m_debugData->m_peakMemory));
    CheckFmodResult(m_studio.GetBufferUsage(&m_debugData->m_bufferUsage));
    return m_debugData.get();
  }

  void VantorAudio::RegisterComponents()
  {
    if (!g_Factory)
      return;
    // Static because the factory is given the creator's address, which has to stay good after this
    // function returns.
    static ComponentCreatorType<SoundEmitter> soundEmitterCreator(EComponent::SoundEmitter);
    g_Factory->AddComponentCreator(&soundEmitterCreator, GET_TYPE(SoundEmitter));
    static ComponentCreatorType<SoundPlayer> soundPlayerCreator(EComponent::SoundPlayer);
    g_Factory->AddComponentCreator(&soundPlayerCreator, GET_TYPE(SoundPlayer));
  }

  bool VantorAudio::Play(const std::string &name, SoundInstance *instance)
  {
    auto found = m_sounds.find(name);
    if (found == m_sounds.end())
    {
      // insert reports true only for a name not seen before, so a missing sound asked for every
      // frame is warned about once.
      if (m_reportedMissing.insert(name).second)
        Trace(TRACE_WARNING, "Sound \"%s\" is not in the sound table", name.c_str());
      return false;
    }
    if (!instance)
    {
      Trace(TRACE_WARNING, "Sound \"%s\" played without a sound instance record", name.c_str());
      return false;
    }
    return found->second->Play(*instance);
  }

  // True means that nothing failed, which includes having nothing to stop; false means a null
  // record or an FMOD error.
  bool VantorAudio::StopSound(SoundInstance *instance)
  {
    if (!instance)
      return false;
    if (instance->m_kind == SoundInstance::KIND_EVENT)
    {
      // A record that holds no event instance (a one-shot, or one never
      // played) has nothing to stop.
      if (instance->m_instance.IsNull())
        return true;
      const bool failed = CheckFmodResult(instance->m_instance.Stop(STOP_IMMEDIATE));
      // Released in either case: a stopped instance is never started again,
      // and keeping it would hold its slot for the rest of the run.
      CheckFmodResult(instance->m_instance.Release());
      // Clearing the handle makes a second StopSound on the same record take the early return
      // above instead of releasing twice.
      instance->m_instance = Studio::EventInstance();
      return !failed;
    }
    if (instance->m_kind == SoundInstance::KIND_FILE)
    {
      if (instance->m_channelIndex >= 0)
      {
        Channel channel;
        CheckFmodResult(m_lowLevel.GetChannel(instance->m_channelIndex, &channel));
        // Channel indices are reused. If record A's loop on channel 5 has ended and record B's
        // loop now runs there, the user data is B's address and A's stop leaves it alone. A
        // one-shot sets no user data, so its owner reads as null.
        void *owner = nullptr;
        if (!channel.IsNull())
          channel.GetUserData(&owner);
        // A looped channel names its record; a stale index never stops a
        // channel that another record's loop now owns.
        if (!channel.IsNull() && (owner == nullptr || owner == instance))
          CheckFmodResult(channel.Stop());
      }
      // SoundFile's Play does not fill this in; a caller that does hands the sound over to be
      // released here, once.
      if (!instance->m_sound.IsNull())
      {
        const bool failed = CheckFmodResult(instance->m_sound.Release());
        instance->m_sound = Platform::Audio::Sound();
        if (failed)
          return false;
      }
    }
    return true;
  }

  void VantorAudio::SetMasterVolume(float volume)
  {
    // The field is written inside the clamp, so a refused value changes neither the field nor the
    // group. 1.7 is stored and applied as 1.0.
    if (!ClampVolume(volume, "SetMasterVolume", &m_masterVolume))
      return;
    CheckFmodResult(g_AudioMasterGroup.SetVolume(m_masterVolume));
  }

  void VantorAudio::SetMusicVolume(float volume)
  {
    if (!ClampVolume(volume, "SetMusicVolume", &m_musicVolume))
      return;
    CheckFmodResult(m_musicGroup.SetVolume(m_musicVolume));
    // Loose music files play in the music group, but events go through the bus, so the same volume
    // has to be set in both. Without a bus from the audio list the group alone is enough.
    if (m_bus.IsNull())
      return;
    ChannelGroup busGroup;
    CheckFmodResult(m_bus.GetChannelGroup(&busGroup));
    CheckFmodResult(busGroup.SetVolume(m_musicVolume));
  }

  void VantorAudio::SetSFXVolume(float volume)
  {
    if (!ClampVolume(volume, "SetSFXVolume", &m_sfxVolume))
      return;
    CheckFmodResult(m_sfxGroup.SetVolume(m_sfxVolume));
  }

  // This is the same pause flag that the window messages set, so whichever call comes last
  // decides.
  void VantorAudio::PauseAll(bool paused) { CheckFmodResult(g_AudioMasterGroup.SetPaused(paused)); }

  // The table keeps ownership: the pointer is good only until Shutdown or destruction.
  Sound *VantorAudio::FindSound(const std::string &name) const
  {
    auto found = m_sounds.find(name);
    return found == m_sounds.end() ? nullptr : found->second.get();
  }

  std::vector<std::string> VantorAudio::GetSoundNames() const
  {
    std::vector<std::string> names;
    for (const auto &entry : m_sounds)
      names.push_back(entry.first);
    // The hash table has no fixed order; sorting gives the same list for the same sounds.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<std::string> VantorAudio::GetBankPaths() const
  {
    std::vector<std::string> paths;
    // Banks come in the order they were loaded, without those that failed.
    for (const Studio::Bank &bank : m_banks)
    {
      std::string path;
      bank.GetPath(&path);
      paths.push_back(path);
    }
    return paths;
  }
}
