/*
 * Carries out the calls on a channel handle. A Channel holds only an id, and each method looks the
 * state up again, so a handle that has gone stale gets ERR_INVALID_HANDLE and touches nothing.
 * Setters store the new value in the ChannelState, and those for pause, volume and group then call
 * ApplyChannel to pass the result to the mixer. Loop changes and positions depend on how the
 * channel plays: the music voice is handled apart from sample channels, whose place is worked out
 * from the bytes mixed so far.
 */
#include "platform/audio/AudioCore.h"

#include <cmath>

namespace Platform::Audio
{
  using namespace Internal;

  namespace
  {
    // A channel that has ended answers only the calls its end callback may
    // make (stop, user data, playing state); the rest report a stale handle.
    ChannelState *Live(HandleId id)
    {
      ChannelState *state = FindChannel(id);
      // A stale handle and a finished channel both come out as null, so callers need a single
      // test.
      return state && !state->finished ? state : nullptr;
    }
  }

  Result Channel::Stop()
  {
    ChannelState *state = FindChannel(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    // The handle's slot is also the channel's index, both in the core's list and in the mixer.
    FinishChannel(static_cast<int>(m_id.slot));
    return OK;
  }

  Result Channel::IsPlaying(bool *playing) const
  {
    // The output is cleared before the lookup, so a stale handle gives false along with the error.
    // A paused channel still counts as playing.
    if (!playing)
      return ERR_INVALID_PARAM;
    *playing = false;
    ChannelState *state = FindChannel(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *playing = !state->finished;
    return OK;
  }

  Result Channel::SetPaused(bool paused)
  {
    ChannelState *state = Live(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    // This is the channel's own flag, and GetPaused returns just that. GetAudibility goes by
    // EffectivePaused instead.
    state->paused = paused;
    ApplyChannel(static_cast<int>(m_id.slot));
    return OK;
  }

  Result Channel::GetPaused(bool *paused) const
  {
    if (!paused)
      return ERR_INVALID_PARAM;
    ChannelState *state = Live(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *paused = state->paused;
    return OK;
  }

  Result Channel::SetVolume(float volume)
  {
    ChannelState *state = Live(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    // NaN needs its own test: NaN < 0 is false, so the clamp below would store it. Negative
    // volumes become 0, and there is no upper limit.
    if (std::isnan(volume))
      return ERR_INVALID_PARAM;
    state->volume = volume < 0.0f ? 0.0f : volume;
    ApplyChannel(static_cast<int>(m_id.slot));
    return OK;
  }

  Result Channel::GetVolume(float *volume) const
  {
    if (!volume)
      return ERR_INVALID_PARAM;
    ChannelState *state = Live(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *volume = state->volume;
    return OK;
  }

  Result Channel::SetPitch(float pitch)
  {
    ChannelState *state = Live(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    // A negative pitch is an error, unlike a negative volume, which is clamped. Zero is accepted.
    if (std::isnan(pitch) || pitch < 0.0f)
      return ERR_INVALID_PARAM;
    // The mixer resamples when the channel starts; a pitch set later is kept
    // and heard from the channel's next start.
    state->pitch = pitch;
    return OK;
  }

  Result Channel::GetPitch(float *pitch) const
  {
    if (!pitch)
      return ERR_INVALID_PARAM;
    ChannelState *state = Live(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *pitch = state->pitch;
    return OK;
  }

  Result Channel::SetMode(Mode mode)
  {
    ChannelState *state = Live(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    // Asking for both loop bits is contradictory and refused. With neither bit set the call
    // succeeds and changes nothing; other mode bits are ignored.
    if ((mode & MODE_LOOP_NORMAL) && (mode & MODE_LOOP_OFF))
      return ERR_INVALID_PARAM;
    if (!(mode & (MODE_LOOP_NORMAL | MODE_LOOP_OFF)))
      return OK;
    const bool loop = (mode & MODE_LOOP_NORMAL) != 0;
    if (loop == state->loop)
      return OK;
    state->loop = loop;
    // With nothing in the mixer yet, or no SDL audio at all, the stored flag is all there is to
    // change.
    if (!state->started || !GetCore().sdlAudio)
      return OK;
    const int index = static_cast<int>(m_id.slot);
    // Clearing stopAfterPass takes back the stop that an earlier loop-off call had left for a
    // stream.
    if (loop)
    {
      // Already in the mixer as a single pass: the poll restarts it at its end.
      state->stopAfterPass = false;
      return OK;
    }
    // The music voice is not one of the mixer's numbered channels, so Mix_ExpireChannel cannot end
    // it; the flag marks it to stop after this pass.
    if (index == GetCore().musicChannel)
    {
      state->stopAfterPass = true;
      return OK;
    }
    // The mixer loops it endlessly: end it where the current pass ends.
    if (state->passBytes > 0)
    {
      const Core &core = GetCore();
      // bytesMixed runs on over the passes, and the remainder is the place within the current one.
      // left is therefore between 1 and passBytes. Relaxed order is enough, because only the
      // counter's own value is used.
      const unsigned long long played = state->bytesMixed.load(std::memory_order_relaxed) % state->passBytes;
      const unsigned long long left = state->passBytes - played;
      const int frameBytes = (SDL_AUDIO_BITSIZE(core.format) / 8) * core.deviceChannels;
      if (frameBytes > 0 && core.frequency > 0)
      {
        // At 44100 Hz, 16-bit stereo, a frame is 4 bytes and a second 176400. With 88200 bytes
        // left this gives 500 + 1 = 501 ms; the extra millisecond makes up for rounding down,
        // which could otherwise cut the end of the pass.
        const int ms = static_cast<int>(left * 1000ull / (static_cast<unsigned long long>(frameBytes) * core.frequency)) + 1;
        Mix_ExpireChannel(index, ms);
      }
    }
    return OK;
  }

  // Reports the loop setting alone; other bits once passed to SetMode are not kept.
  Result Channel::GetMode(Mode *mode) const
  {
    if (!mode)
      return ERR_INVALID_PARAM;
    ChannelState *state = Live(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *mode = state->loop ? MODE_LOOP_NORMAL : MODE_LOOP_OFF;
    return OK;
  }

  Result Channel::SetChannelGroup(ChannelGroup group)
  {
    ChannelState *state = Live(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    // A null group stands for the master group. The id is looked up before it is stored, so a
    // stale group leaves the channel where it was.
    const HandleId id = group.IsNull() ? GetCore().master : group.GetId();
    if (!FindGroup(id))
      return ERR_INVALID_HANDLE;
    state->group = id;
    // The new group can bring a different volume and pause state, so both are pushed again.
    ApplyChannel(static_cast<int>(m_id.slot));
    return OK;
  }

  Result Channel::GetChannelGroup(ChannelGroup *group) const
  {
    if (!group)
      return ERR_INVALID_PARAM;
    *group = ChannelGroup();
    ChannelState *state = Live(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *group = ChannelGroup::FromId(state->group);
    return OK;
  }

  Result Channel::SetUserData(void *userData)
  {
    ChannelState *state = FindChannel(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    state->userData = userData;
    return OK;
  }

  Result Channel::GetUserData(void **userData) const
  {
    if (!userData)
      return ERR_INVALID_PARAM;
    *userData = nullptr;
    ChannelState *state = FindChannel(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *userData = state->userData;
    return OK;
  }

  Result Channel::SetCallback(ChannelCallback callback)
  {
    ChannelState *state = Live(m_id);
    // A finished channel refuses a new callback, so it has to be set before the channel ends or is
    // stopped.
    if (!state)
      return ERR_INVALID_HANDLE;
    state->callback = callback;
    return OK;
  }

  Result Channel::GetIndex(int *index) const
  {
    if (!index)
      return ERR_INVALID_PARAM;
    *index = -1;
    // Uses FindChannel, so a finished channel whose handle still matches also gets its index. A
    // stale handle leaves -1.
    if (!FindChannel(m_id))
      return ERR_INVALID_HANDLE;
    *index = static_cast<int>(m_id.slot);
    return OK;
  }

  Result Channel::GetCurrentSound(Sound *sound) const
  {
    if (!sound)
      return ERR_INVALID_PARAM;
    *sound = Sound();
    ChannelState *state = Live(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *sound = Sound::FromId(state->sound);
    return OK;
  }

  // GetVolume returns the channel's own setting; this gives its effective volume, or 0 while it is
  // effectively paused.
  Result Channel::GetAudibility(float *audibility) const
  {
    if (!audibility)
      return ERR_INVALID_PARAM;
    *audibility = 0.0f;
    ChannelState *state = Live(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *audibility = EffectivePaused(*state) ? 0.0f : EffectiveVolume(*state);
    return OK;
  }

  Result Channel::GetPosition(unsigned int *milliseconds) const
  {
    if (!milliseconds)
      return ERR_INVALID_PARAM;
    *milliseconds = 0;
    ChannelState *state = Live(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    const Core &core = GetCore();
    // A channel that has not started, or that has no SDL audio behind it, is at position 0, which
    // is not an error.
    if (!state->started || !core.sdlAudio)
      return OK;
    if (static_cast<int>(m_id.slot) == core.musicChannel)
    {
      SoundState *sound = FindSound(state->sound);
      // Mix_GetMusicPosition returns a negative number when the codec cannot tell. That, like a
      // sound that is no longer found, is reported as 0.
      const double seconds = sound ? Mix_GetMusicPosition(sound->music) : 0.0;
      *milliseconds = seconds > 0.0 ? static_cast<unsigned int>(seconds * 1000.0) : 0;
      return OK;
    }
    const int frameBytes = (SDL_AUDIO_BITSIZE(core.format) / 8) * core.deviceChannels;
    // These values are divisors below, so a zero in any of them ends the call with position 0.
    if (state->passBytes == 0 || frameBytes <= 0 || core.frequency <= 0)
      return OK;
    // The position starts again with each pass. At 176400 bytes a second and a pass of 352800
    // bytes, 441000 mixed bytes leave 88200, which is 500 ms. passBytes measures what the mixer
    // plays, so for a pitched channel this is the time within the resampled copy.
    const unsigned long long played = state->bytesMixed.load(std::memory_order_relaxed) % state->passBytes;
    *milliseconds = static_cast<unsigned int>(played * 1000ull / (static_cast<unsigned long long>(frameBytes) * core.frequency));
    return OK;
  }
}
