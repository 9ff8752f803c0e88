/*
 * Implements the low-level audio system over SDL_mixer: opening the device, loading sounds,
 * handing out voices and reporting statistics. State lives in one shared Core, and a System object
 * holds just the generation that must match it. Create comes first, and SetOutput may then choose
 * a silent device before Init opens it. PlaySound claims and fills in a voice without calling the
 * mixer; Update polls the mixer, delivers ends and starts what is waiting.
 */
#include "platform/audio/AudioCore.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace Platform::Audio
{
  using namespace Internal;

  namespace
  {
    // Shared by CreateSound and CreateStream. Clears the output before the other checks, so the
    // caller holds a null Sound after a failure.
    Result LoadSound(const char *path, Mode mode, bool stream, Sound *out)
    {
      if (!out)
        return ERR_INVALID_PARAM;
      *out = Sound();
      if (!SystemReady())
        return ERR_UNINITIALIZED;
      if (!path || !*path)
        return ERR_INVALID_PARAM;
      std::error_code error;
      // The error_code form reports trouble as false instead of throwing, and a directory is
      // refused as well.
      if (!std::filesystem::is_regular_file(path, error))
        return ERR_FILE_NOTFOUND;
      Core &core = GetCore();
      SoundState state;
      state.path = path;
      state.stream = stream;
      state.mode = mode | (stream ? MODE_CREATESTREAM : 0);
      if (!core.sdlAudio)
        return ERR_UNINITIALIZED;
      if (stream)
      {
        state.music = Mix_LoadMUS(path);
        if (!state.music)
          return ERR_FORMAT;
        const double seconds = Mix_MusicDuration(state.music);
        // Mix_MusicDuration is negative when the length is not known; that is stored as 0.
        state.lengthMs = seconds > 0.0 ? static_cast<unsigned int>(seconds * 1000.0) : 0;
      }
      else
      {
        state.chunk = Mix_LoadWAV(path);
        if (!state.chunk)
          return ERR_FORMAT;
        state.bytes = state.chunk->alen;
        // Mix_LoadWAV converts to the device format, so the length follows from the device's frame
        // size and not the file's.
        const int frameBytes = (SDL_AUDIO_BITSIZE(core.format) / 8) * core.deviceChannels;
        // For 16-bit stereo at 48000 Hz a frame is 4 bytes, so 192000 bytes give 1000 ms. The
        // 64-bit product matters: in 32 bits it would overflow above about 4.29 million bytes.
        if (frameBytes > 0 && core.frequency > 0)
          state.lengthMs = static_cast<unsigned int>(
            static_cast<unsigned long long>(state.chunk->alen) * 1000ull / (static_cast<unsigned long long>(frameBytes) * core.frequency));
      }
      // Must read state.bytes before the state is moved into the table on the next step.
      AddMemory(static_cast<long long>(state.bytes + sizeof(SoundState)));
      *out = Sound::FromId(core.sounds.Add(std::move(state)));
      return OK;
    }
  }

  // Allows one system at a time; a second call gets a null System and ERR_ALREADY_CREATED until
  // the first is released.
  Result System::Create(System *system)
  {
    if (!system)
      return ERR_INVALID_PARAM;
    Core &core = GetCore();
    if (core.created)
    {
      *system = System();
      return ERR_ALREADY_CREATED;
    }
    core.created = true;
    core.initialized = false;
    // An output chosen on an earlier system does not carry over to this one.
    core.output = OUTPUT_AUTODETECT;
    ++core.generation;
    // Skips 0 when the counter wraps, because 0 is the generation of a null System.
    if (core.generation == 0)
      ++core.generation;
    *system = FromGeneration(core.generation);
    return OK;
  }

  bool System::IsValid() const
  {
    const Core &core = GetCore();
    return m_generation != 0 && core.created && core.generation == m_generation;
  }

  Result System::Init(int maxChannels, unsigned int, void *)
  {
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    Core &core = GetCore();
    if (core.initialized)
      return ERR_INITIALIZED;
    if (maxChannels < 1 || maxChannels > 4095)
      return ERR_INVALID_PARAM;
    core.maxChannels = maxChannels;
    // The list grows but is never cut here, so after a larger earlier system it can be longer than
    // maxChannels. Loops over voices must therefore stop at maxChannels, not at the list's size.
    while (static_cast<int>(core.channels.size()) < maxChannels)
      core.channels.push_back(std::make_unique<ChannelState>());
    // On failure initialized stays false, so Init can be called again, for instance after
    // SetOutput has picked OUTPUT_NOSOUND.
    if (!OpenDevice(core.output == OUTPUT_NOSOUND))
      return ERR_OUTPUT_INIT;
    core.initialized = true;
    // The root of the group tree: new groups take it as their parent, and PlaySound uses it when
    // no group is given.
    GroupState master;
    master.name = "Master";
    master.master = true;
    core.master = core.groups.Add(std::move(master));
    // Reset after the master group is added, which is thus not counted in the statistics.
    core.memoryCurrent = 0;
    core.memoryPeak = 0;
    core.lastUpdate = std::chrono::steady_clock::now();
    core.usage = CpuUsage{};
    return OK;
  }

  Result System::Release()
  {
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    Core &core = GetCore();
    if (core.initialized)
    {
      // Goes before CloseDevice because the loaded chunks and music belong to the open mixer.
      ReleaseEverything();
      CloseDevice();
    }
    core.initialized = false;
    core.created = false;
    // The next system gets a new generation, so this one's handles stay stale.
    return OK;
  }

  // The order is poll, ends, starts: the mixer's state is read before ends are delivered, and
  // waiting voices start last.
  Result System::Update()
  {
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!SystemReady())
      return ERR_UNINITIALIZED;
    Core &core = GetCore();
    const auto begin = std::chrono::steady_clock::now();
    PollMixer();
    DeliverEnds();
    // The system may have been released while ends were delivered; nothing may be started after
    // that.
    if (!core.initialized)
      return OK;
    StartPending();
    const auto end = std::chrono::steady_clock::now();
    const double interval = std::chrono::duration<double>(end - core.lastUpdate).count();
    const double spent = std::chrono::duration<double>(end - begin).count();
    // Share of the time since the previous update: 0.2 ms over 10 ms gives 2 percent. A zero
    // interval keeps the last value.
    if (interval > 0.0)
      core.usage.updateUsage = static_cast<float>(spent / interval * 100.0);
    core.lastUpdate = end;
    return OK;
  }

  Result System::GetNumDrivers(int *drivers) const
  {
    if (!drivers)
      return ERR_INVALID_PARAM;
    *drivers = 0;
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    const Core &core = GetCore();
    // Without SDL audio the count stays 0, which is a valid answer after Init and an error before
    // it.
    if (!core.sdlAudio)
      return core.initialized ? OK : ERR_UNINITIALIZED;
    if (core.silentDriver)
      return OK;
    const int count = SDL_GetNumAudioDevices(0);
    // A driver that cannot list its devices still has its default one.
    *drivers = count < 0 ? 1 : count;
    return OK;
  }

  // Before Init the choice is just stored for OpenDevice to use. Afterwards the device is reopened
  // if the change really switches between silent and audible output.
  Result System::SetOutput(OutputType output)
  {
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (output != OUTPUT_AUTODETECT && output != OUTPUT_NOSOUND)
      return ERR_UNSUPPORTED;
    Core &core = GetCore();
    if (!core.initialized)
    {
      core.output = output;
      return OK;
    }
    const bool silent = output == OUTPUT_NOSOUND;
    if (silent == core.silentDriver)
    {
      core.output = output;
      return OK;
    }
    // Loaded samples are in the device's format: the device can only change
    // while nothing has been loaded or is playing.
    if (core.sounds.Count() != 0)
      return ERR_INITIALIZED;
    // A used voice blocks the change even if it has finished but its end is not yet delivered.
    for (int index = 0; index < core.maxChannels; ++index)
      if (core.channels[index]->used)
        return ERR_INITIALIZED;
    CloseDevice();
    if (!OpenDevice(silent))
      return ERR_OUTPUT_INIT;
    core.output = output;
    return OK;
  }

  // Reports the silent device even when autodetection was asked for and ended up with it.
  Result System::GetOutput(OutputType *output) const
  {
    if (!output)
      return ERR_INVALID_PARAM;
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    const Core &core = GetCore();
    *output = core.output == OUTPUT_NOSOUND || core.silentDriver ? OUTPUT_NOSOUND : OUTPUT_AUTODETECT;
    return OK;
  }

  Result System::GetMasterChannelGroup(ChannelGroup *group) const
  {
    if (!group)
      return ERR_INVALID_PARAM;
    *group = ChannelGroup();
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!SystemReady())
      return ERR_UNINITIALIZED;
    *group = ChannelGroup::FromId(GetCore().master);
    return OK;
  }

  Result System::CreateChannelGroup(const char *name, ChannelGroup *group)
  {
    if (!group)
      return ERR_INVALID_PARAM;
    *group = ChannelGroup();
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!SystemReady())
      return ERR_UNINITIALIZED;
    Core &core = GetCore();
    GroupState state;
    // A null name is stored as empty text, since a std::string must not be built from null.
    state.name = name ? name : "";
    state.parent = core.master;
    AddMemory(sizeof(GroupState));
    *group = ChannelGroup::FromId(core.groups.Add(std::move(state)));
    return OK;
  }

  Result System::CreateDSPByType(int type, Dsp *dsp)
  {
    if (!dsp)
      return ERR_INVALID_PARAM;
    *dsp = Dsp();
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!SystemReady())
      return ERR_UNINITIALIZED;
    if (type < 0 || type >= DSP_TYPE_COUNT)
      return ERR_INVALID_PARAM;
    DspState state;
    state.type = type;
    AddMemory(sizeof(DspState));
    *dsp = Dsp::FromId(GetCore().dsps.Add(state));
    return OK;
  }

  Result System::CreateSound(const char *path, Mode mode, Sound *sound)
  {
    // LoadSound is not reached on this path, so the output has to be cleared here.
    if (!IsValid())
    {
      if (sound)
        *sound = Sound();
      return ERR_INVALID_HANDLE;
    }
    return LoadSound(path, mode, (mode & MODE_CREATESTREAM) != 0, sound);
  }

  Result System::CreateStream(const char *path, Mode mode, Sound *sound)
  {
    if (!IsValid())
    {
      if (sound)
        *sound = Sound();
      return ERR_INVALID_HANDLE;
    }
    return LoadSound(path, mode, true, sound);
  }

  // Takes the first free voice and resets the settings left by its previous user. The caller may
  // pass a null channel pointer when it does not need the handle.
  Result System::PlaySound(Sound sound, ChannelGroup group, bool paused, Channel *channel)
  {
    if (channel)
      *channel = Channel();
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!SystemReady())
      return ERR_UNINITIALIZED;
    Core &core = GetCore();
    // Sound and group are both checked before a voice is claimed, so a bad handle cannot leave one
    // marked as used.
    SoundState *state = FindSound(sound.GetId());
    if (!state)
      return ERR_INVALID_HANDLE;
    HandleId groupId = group.IsNull() ? core.master : group.GetId();
    if (!FindGroup(groupId))
      return ERR_INVALID_HANDLE;
    int index = -1;
    for (int i = 0; i < core.maxChannels; ++i)
      if (!core.channels[i]->used)
      {
        index = i;
        break;
      }
    // Voices that ended are taken until the update has delivered their end.
    if (index < 0)
      return ERR_CHANNEL_ALLOC;
    ChannelState &voice = *core.channels[index];
    voice.used = true;
    voice.sound = sound.GetId();
    voice.group = groupId;
    voice.volume = 1.0f;
    voice.pitch = 1.0f;
    voice.paused = paused;
    // Looping starts from the mode the sound was loaded with; the Studio layer sets it again on
    // the channel for each event.
    voice.loop = (state->mode & MODE_LOOP_NORMAL) != 0;
    voice.userData = nullptr;
    voice.callback = nullptr;
    voice.started = false;
    voice.finished = false;
    voice.stopAfterPass = false;
    // The handle pairs the voice's index with its current generation, which tells this use of the
    // voice from others.
    if (channel)
      *channel = Channel::FromId(HandleId{static_cast<uint32_t>(index), voice.generation});
    return OK;
  }

  // A free or finished voice is not an error: the call returns OK with a null channel. An index
  // outside 0 to maxChannels - 1 is refused.
  Result System::GetChannel(int index, Channel *channel) const
  {
    if (!channel)
      return ERR_INVALID_PARAM;
    *channel = Channel();
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!SystemReady())
      return ERR_UNINITIALIZED;
    const Core &core = GetCore();
    if (index < 0 || index >= core.maxChannels)
      return ERR_INVALID_PARAM;
    const ChannelState &state = *core.channels[index];
    if (state.used && !state.finished)
      *channel = Channel::FromId(HandleId{static_cast<uint32_t>(index), state.generation});
    return OK;
  }

  Result System::GetChannelsPlaying(int *channels, int *realChannels) const
  {
    if (channels)
      *channels = 0;
    if (realChannels)
      *realChannels = 0;
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!SystemReady())
      return ERR_UNINITIALIZED;
    const Core &core = GetCore();
    int playing = 0;
    int real = 0;
    for (int index = 0; index < core.maxChannels; ++index)
    {
      const ChannelState &state = *core.channels[index];
      // With three used voices, one finished and one not yet started, the counts are 2 playing and
      // 1 real.
      if (state.used && !state.finished)
      {
        ++playing;
        if (state.started)
          ++real;
      }
    }
    if (channels)
      *channels = playing;
    if (realChannels)
      *realChannels = real;
    return OK;
  }

  Result System::GetCpuUsage(CpuUsage *usage) const
  {
    if (!usage)
      return ERR_INVALID_PARAM;
    *usage = CpuUsage{};
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!SystemReady())
      return ERR_UNINITIALIZED;
    *usage = GetCore().usage;
    return OK;
  }

  // Needs no system, and either pointer may be null. The counters are 64-bit, so a total of
  // 3000000000 bytes is reported as 2147483647.
  Result MemoryGetStats(int *currentAllocated, int *maxAllocated)
  {
    const Core &core = GetCore();
    const auto clampInt = [](long long value) { return static_cast<int>(value > 0x7fffffffLL ? 0x7fffffffLL : value); };
    if (currentAllocated)
      *currentAllocated = clampInt(core.memoryCurrent);
    if (maxAllocated)
      *maxAllocated = clampInt(core.memoryPeak);
    return OK;
  }
}
