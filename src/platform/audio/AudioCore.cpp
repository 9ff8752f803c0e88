/*
 * Moves channels through the SDL mixer and back out. A used channel waits until StartPending
 * starts it, is marked finished by PollMixer or FinishChannel, and has its slot cleared by
 * DeliverEnds after the end callback. The functions share one Core, and ApplyChannel works out
 * volume and pause from the channel and its chain of groups before pushing them to the mixer.
 * Samples also pass through an effect on the audio thread that feeds the master bus.
 */
#include "platform/audio/AudioCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform::Audio::Internal
{
  namespace
  {
    // Counts what the mixer actually played of a channel, so a looped sample
    // whose loop is switched off can be told where its current pass ends, and
    // hands the piece to the master bus, which sums the channels itself.
    void MixChannelPiece(int, void *stream, int length, void *userData)
    {
      // Called on the mixer's audio thread, so the count and gain shared with the other functions
      // are atomics. The length is in bytes, and halving it gives 16-bit samples over all output
      // channels: 4096 bytes are 2048 samples.
      auto *state = static_cast<ChannelState *>(userData);
      state->bytesMixed.fetch_add(static_cast<unsigned long long>(length), std::memory_order_relaxed);
      Core &core = GetCore();
      if (core.format == AUDIO_S16SYS)
        core.bus.AddChannel(state->busCursor, static_cast<int16_t *>(stream), length / 2,
                            state->busGain.load(std::memory_order_relaxed));
    }

    // The end of each of the mixer's passes: the music is in the stream, the
    // sample channels on the bus.
    void FinishMasterBus(void *, Uint8 *stream, int length)
    {
      GetCore().bus.Finish(reinterpret_cast<int16_t *>(stream), length / 2);
    }

    // Starts a sample on its mixer channel, with the master bus in its path.
    bool PlaySample(int index, ChannelState &state, Mix_Chunk *chunk, int loops)
    {
      state.busGain.store(EffectiveVolume(state), std::memory_order_relaxed);
      if (Mix_PlayChannel(index, chunk, loops) < 0)
        return false;
      // The mixer drops a channel's effects when its sample ends or is halted, so each start has
      // to register this one again.
      Mix_RegisterEffect(index, MixChannelPiece, nullptr, &state);
      return true;
    }

    int MixerVolume(float volume)
    {
      // Written as a negated test so that NaN, which fails every ordered comparison, becomes
      // silence along with zero and negative volumes. In between, 0.5 rounds to 64 of the mixer's
      // 128 steps.
      if (!(volume > 0.0f))
        return 0;
      if (volume >= 1.0f)
        return MIX_MAX_VOLUME;
      return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
    }

    // A copy of the chunk resampled for the pitch (linear interpolation over
    // 16-bit frames, the device's format). Null when no copy is needed or possible.
    Mix_Chunk *MakePitchedChunk(const Mix_Chunk *source, float pitch)
    {
      Core &core = GetCore();
      if (!source || std::fabs(pitch - 1.0f) < 0.001f)
        return nullptr;
      if ((core.format != AUDIO_S16SYS) || core.deviceChannels <= 0)
        return nullptr;
      const float rate = std::clamp(pitch, 0.05f, 20.0f);
      const int frameSize = 2 * core.deviceChannels;
      const size_t inFrames = source->alen / frameSize;
      // Interpolation needs a neighbouring frame, and the unsigned inFrames - 2 below would wrap
      // for a single one.
      if (inFrames < 2)
        return nullptr;
      // A higher pitch means fewer frames: 1000 frames become 500 at pitch 2 and 2000 at pitch
      // 0.5.
      const size_t outFrames = std::max<size_t>(1, static_cast<size_t>(static_cast<double>(inFrames) / rate));
      const size_t outBytes = outFrames * frameSize;
      auto *data = static_cast<Uint8 *>(SDL_malloc(outBytes));
      if (!data)
        return nullptr;
      const auto *in = reinterpret_cast<const Sint16 *>(source->abuf);
      auto *out = reinterpret_cast<Sint16 *>(data);
      for (size_t frame = 0; frame < outFrames; ++frame)
      {
        const double position = static_cast<double>(frame) * rate;
        size_t first = static_cast<size_t>(position);
        // Positions at or past the last frame use the last pair with the fraction capped at 1, so
        // first + 1 stays inside the source. With 4 frames at pitch 0.5, output frame 7 falls on
        // 3.5, is moved to the pair 2 and 3, and takes frame 3 unchanged.
        if (first >= inFrames - 1)
          first = inFrames - 2;
        const double fraction = std::min(1.0, position - static_cast<double>(first));
        for (int c = 0; c < core.deviceChannels; ++c)
        {
          const double a = in[first * core.deviceChannels + c];
          const double b = in[(first + 1) * core.deviceChannels + c];
          out[frame * core.deviceChannels + c] = static_cast<Sint16>(std::lround(a + (b - a) * fraction));
        }
      }
      // The chunk refers to the buffer without copying it, so the buffer is freed here only when
      // no chunk takes it over.
      Mix_Chunk *chunk = Mix_QuickLoad_RAW(data, static_cast<Uint32>(outBytes));
      if (!chunk)
      {
        SDL_free(data);
        return nullptr;
      }
      // Mix_FreeChunk releases the buffer too once this flag is set.
      chunk->allocated = 1;
      AddMemory(static_cast<long long>(outBytes));
      return chunk;
    }

    // Subtracts alen, the same count MakePitchedChunk added, and clears the pointer, so a second
    // call for the channel does nothing.
    void FreePitched(ChannelState &state)
    {
      if (state.pitched)
      {
        AddMemory(-static_cast<long long>(state.pitched->alen));
        Mix_FreeChunk(state.pitched);
        state.pitched = nullptr;
      }
    }

    // A missing sound, a closed device or a start the mixer refuses finishes the channel at once,
    // so it still reaches DeliverEnds and its callback instead of waiting forever.
    void StartChannel(int index)
    {
      Core &core = GetCore();
      ChannelState &state = *core.channels[index];
      SoundState *sound = core.sounds.Get(state.sound);
      state.started = true;
      state.bytesMixed.store(0, std::memory_order_relaxed);
      if (!sound)
      {
        FinishChannel(index);
        return;
      }
      if (sound->stream)
      {
        // One music voice: a stream that starts ends whichever stream held it.
        if (core.musicChannel >= 0 && core.musicChannel != index)
          FinishChannel(core.musicChannel);
        if (!core.sdlAudio || Mix_PlayMusic(sound->music, state.loop ? -1 : 0) != 0)
        {
          FinishChannel(index);
          return;
        }
        core.musicChannel = index;
        state.lastMusicPosition = 0.0;
      }
      else
      {
        FreePitched(state);
        state.pitched = MakePitchedChunk(sound->chunk, state.pitch);
        Mix_Chunk *chunk = state.pitched ? state.pitched : sound->chunk;
        state.passBytes = chunk ? chunk->alen : 0;
        if (!core.sdlAudio || !chunk || !PlaySample(index, state, chunk, state.loop ? -1 : 0))
        {
          FinishChannel(index);
          return;
        }
      }
      // StartPending looks only at the channel's own pause flag, so a channel in a paused group
      // does start and is paused here.
      ApplyChannel(index);
    }
  }

  Core &GetCore()
  {
    static Core core;
    return core;
  }

  bool SystemReady()
  {
    const Core &core = GetCore();
    return core.created && core.initialized;
  }

  // A negative count gives memory back. The total is held at zero or above, and the peak does not
  // fall with it.
  void AddMemory(long long bytes)
  {
    Core &core = GetCore();
    core.memoryCurrent += bytes;
    if (core.memoryCurrent < 0)
      core.memoryCurrent = 0;
    core.memoryPeak = std::max(core.memoryPeak, core.memoryCurrent);
  }

  // Multiplies the channel's volume by that of its group and each parent: 0.5 in a group at 0.5
  // under a parent at 0.8 gives 0.2. The walk ends at a handle that names no group, and the depth
  // limit stops it should the parents form a loop.
  float EffectiveVolume(const ChannelState &state)
  {
    Core &core = GetCore();
    float volume = state.volume;
    HandleId id = state.group;
    for (int depth = 0; depth < 256; ++depth)
    {
      GroupState *group = core.groups.Get(id);
      if (!group)
        break;
      volume *= group->volume;
      id = group->parent;
    }
    return volume;
  }

  // One paused group anywhere up the chain holds the channel, whatever its own flag says.
  bool EffectivePaused(const ChannelState &state)
  {
    Core &core = GetCore();
    if (state.paused)
      return true;
    HandleId id = state.group;
    for (int depth = 0; depth < 256; ++depth)
    {
      GroupState *group = core.groups.Get(id);
      if (!group)
        break;
      if (group->paused)
        return true;
      id = group->parent;
    }
    return false;
  }

  ChannelState *FindChannel(HandleId id)
  {
    Core &core = GetCore();
    if (!SystemReady() || id.slot >= core.channels.size() || static_cast<int>(id.slot) >= core.maxChannels)
      return nullptr;
    ChannelState &state = *core.channels[id.slot];
    // A slot is reused under a new generation, so a handle from an earlier use is turned away here
    // instead of reaching the new channel.
    if (!state.used || state.generation != id.generation)
      return nullptr;
    return &state;
  }

  GroupState *FindGroup(HandleId id) { return SystemReady() ? GetCore().groups.Get(id) : nullptr; }
  SoundState *FindSound(HandleId id) { return SystemReady() ? GetCore().sounds.Get(id) : nullptr; }
  DspState *FindDsp(HandleId id) { return SystemReady() ? GetCore().dsps.Get(id) : nullptr; }

  // Does nothing for a channel that is still waiting or already finished; StartChannel calls it
  // once the sound is playing, which picks up changes made before.
  void ApplyChannel(int index)
  {
    Core &core = GetCore();
    if (!core.sdlAudio || index < 0 || index >= core.maxChannels)
      return;
    ChannelState &state = *core.channels[index];
    if (!state.used || !state.started || state.finished)
      return;
    const float effective = EffectiveVolume(state);
    state.busGain.store(effective, std::memory_order_relaxed);
    const int volume = MixerVolume(effective);
    const bool paused = EffectivePaused(state);
    if (index == core.musicChannel)
    {
      Mix_VolumeMusic(volume);
      if (paused)
        Mix_PauseMusic();
      else
        Mix_ResumeMusic();
    }
    else
    {
      Mix_Volume(index, volume);
      if (paused)
        Mix_Pause(index);
      else
        Mix_Resume(index);
    }
  }

  void ApplyAllChannels()
  {
    Core &core = GetCore();
    for (int index = 0; index < core.maxChannels; ++index)
      ApplyChannel(index);
  }

  // Halts playback but leaves the slot in use, so that the handle keeps working until DeliverEnds
  // has run the callback. A repeated call returns early.
  void FinishChannel(int index)
  {
    Core &core = GetCore();
    if (index < 0 || index >= core.maxChannels)
      return;
    ChannelState &state = *core.channels[index];
    if (!state.used || state.finished)
      return;
    state.finished = true;
    if (state.started && core.sdlAudio)
    {
      if (index == core.musicChannel)
        Mix_HaltMusic();
      else
        Mix_HaltChannel(index);
    }
    if (index == core.musicChannel)
      core.musicChannel = -1;
    // Only after the halt, because the audio thread reads from this buffer while the channel
    // plays.
    FreePitched(state);
  }

  bool IsInTree(HandleId group, HandleId ancestor)
  {
    Core &core = GetCore();
    HandleId id = group;
    for (int depth = 0; depth < 256; ++depth)
    {
      if (id == ancestor)
        return true;
      GroupState *state = core.groups.Get(id);
      if (!state)
        return false;
      id = state->parent;
    }
    return false;
  }

  void StopGroupTree(HandleId group)
  {
    Core &core = GetCore();
    for (int index = 0; index < core.maxChannels; ++index)
    {
      ChannelState &state = *core.channels[index];
      if (state.used && IsInTree(state.group, group))
        FinishChannel(index);
    }
  }

  void PollMixer()
  {
    Core &core = GetCore();
    if (!core.sdlAudio)
      return;
    for (int index = 0; index < core.maxChannels; ++index)
    {
      ChannelState &state = *core.channels[index];
      if (!state.used || !state.started || state.finished)
        continue;
      SoundState *sound = core.sounds.Get(state.sound);
      if (index == core.musicChannel)
      {
        if (state.stopAfterPass && sound)
        {
          // A looping stream gives no sign at the end of a pass, so a position lower than at the
          // last poll is taken as the wrap: 30.0 followed by 0.2 ends the channel. A negative
          // position means the mixer cannot tell, and is not counted as a wrap.
          const double position = Mix_GetMusicPosition(sound->music);
          if (position >= 0.0 && position + 0.001 < state.lastMusicPosition)
          {
            FinishChannel(index);
            continue;
          }
          state.lastMusicPosition = position;
        }
        if (!Mix_PlayingMusic())
        {
          // A loop switched on after the start runs again from the top.
          if (state.loop && sound && Mix_PlayMusic(sound->music, -1) == 0)
            ApplyChannel(index);
          else
            FinishChannel(index);
        }
      }
      else if (!Mix_Playing(index))
      {
        // A sample that ran out is played again if looping was switched on after its start. The
        // count restarts at zero so that it measures the new run.
        Mix_Chunk *chunk = state.pitched ? state.pitched : (sound ? sound->chunk : nullptr);
        state.bytesMixed.store(0, std::memory_order_relaxed);
        if (state.loop && chunk && PlaySample(index, state, chunk, -1))
        {
          ApplyChannel(index);
        }
        else
        {
          FinishChannel(index);
        }
      }
    }
  }

  // Callbacks may finish further channels: one at a higher index is handled in this same pass, one
  // at a lower index on the next call.
  void DeliverEnds()
  {
    Core &core = GetCore();
    for (int index = 0; index < core.maxChannels; ++index)
    {
      ChannelState &state = *core.channels[index];
      if (!state.used || !state.finished)
        continue;
      // The handle stays valid during its own end callback, so the callback
      // may still read the user data or stop the channel without an error.
      if (state.callback)
      {
        const Channel channel = Channel::FromId(HandleId{static_cast<uint32_t>(index), state.generation});
        state.callback(channel, CONTROL_CHANNEL, CHANNEL_CALLBACK_END, nullptr, nullptr);
        if (!core.initialized)
          return;  // the callback released the system
      }
      FreePitched(state);
      // Outdates the handles of this use; the resets below give the slot's next user default
      // settings.
      const uint32_t generation = state.generation + 1;
      state.used = false;
      state.generation = generation;
      state.sound = HandleId{};
      state.group = HandleId{};
      state.callback = nullptr;
      state.userData = nullptr;
      state.started = false;
      state.finished = false;
      state.stopAfterPass = false;
      state.paused = false;
      state.loop = false;
      state.volume = 1.0f;
      state.pitch = 1.0f;
    }
  }

  void StartPending()
  {
    Core &core = GetCore();
    for (int index = 0; index < core.maxChannels; ++index)
    {
      ChannelState &state = *core.channels[index];
      if (state.used && !state.started && !state.finished && !state.paused)
        StartChannel(index);
    }
  }

  bool OpenDevice(bool silent)
  {
    Core &core = GetCore();
    core.silentDriver = silent;
    if (silent)
      SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    bool open = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (open && Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0)
    {
      // Undoes the subsystem start, so that a retry can choose another driver.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      open = false;
    }
    if (!open && !silent)
    {
      // No usable output device: the silent driver keeps channels running,
      // ending and counting, exactly as with sound.
      core.silentDriver = true;
      SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
      open = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
      if (open && Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0)
      {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open = false;
      }
    }
    // Left in place, the hint would force the silent driver on the next open as well.
    if (core.silentDriver)
      SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!open)
      return false;
    // The mixer marks a paused channel with SDL's tick count and takes a mark
    // of 0 for "not paused": a pause within the first millisecond after SDL
    // starts counting would be lost, and the channel would play on.
    for (int pass = 0; pass < 100 && SDL_GetTicks() == 0; ++pass)
      SDL_Delay(1);
    const char *driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0)
      core.silentDriver = true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // Reads back what the device really uses; the bus and MakePitchedChunk size their frames by
    // it.
    Mix_QuerySpec(&core.frequency, &core.format, &core.deviceChannels);
    Mix_AllocateChannels(core.maxChannels);
    // The bus reads and writes the device's 16-bit samples; the device is
    // opened for them and SDL converts for the hardware.
    core.bus.Reset(core.frequency, core.deviceChannels);
    // MixChannelPiece fills the bus under the same condition, so with another format the mixer's
    // own output is left alone.
    if (core.format == AUDIO_S16SYS)
      Mix_SetPostMix(FinishMasterBus, nullptr);
    core.sdlAudio = true;
    return true;
  }

  void CloseDevice()
  {
    Core &core = GetCore();
    if (!core.sdlAudio)
      return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_AllocateChannels(0);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    core.sdlAudio = false;
  }

  // Ends channels without their callbacks, clearing the finished flag so that DeliverEnds passes
  // them by. Channels come first so that nothing is playing when the chunks and music are freed.
  void ReleaseEverything()
  {
    Core &core = GetCore();
    for (int index = 0; index < core.maxChannels; ++index)
    {
      ChannelState &state = *core.channels[index];
      if (state.used)
      {
        FinishChannel(index);
        state.used = false;
        state.finished = false;
        state.started = false;
        state.callback = nullptr;
        state.userData = nullptr;
        ++state.generation;
      }
    }
    core.musicChannel = -1;
    for (HandleId id : core.sounds.Ids())
    {
      SoundState *sound = core.sounds.Get(id);
      if (sound->chunk)
        Mix_FreeChunk(sound->chunk);
      if (sound->music)
        Mix_FreeMusic(sound->music);
      core.sounds.Remove(id);
    }
    for (HandleId id : core.dsps.Ids())
      core.dsps.Remove(id);
    for (HandleId id : core.groups.Ids())
      core.groups.Remove(id);
    core.master = HandleId{};
    core.memoryCurrent = 0;
  }
}
