/*
 * Drives one event instance by editing its record in the studio. Start merely leaves a request for
 * the next update, which opens the channel. Volume and pitch are kept in the record and passed on
 * at once if a channel exists, so they can be set before or during play. The event is reached
 * through a handle and may be gone while the instance remains, which is why it is looked up where
 * needed.
 */
#include "platform/audio/StudioCore.h"

#include <cmath>

namespace Platform::Audio::Studio
{
  using namespace Internal;

  namespace
  {
    // Multiplies the instance's volume by the event's own: 0.5 on an event at 0.8 gives the
    // channel 0.4. If the event is gone the factor is 1. Without a channel nothing is sent, and
    // the value waits in the record.
    void ApplyVolume(InstanceState &state)
    {
      if (state.channel.IsNull())
        return;
      const EventState *event = FindEvent(state.description);
      state.channel.SetVolume(state.volume * (event ? event->volume : 1.0f));
    }
  }

  bool EventInstance::IsValid() const { return FindInstance(m_id) != nullptr; }

  Result EventInstance::Start()
  {
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    // A separate error from a stale instance: the instance is alive, but the event it was made
    // from is no longer loaded.
    if (!FindEvent(state->description))
      return ERR_NOT_LOADED;
    // Starting a playing instance starts it again from the top.
    if (!state->channel.IsNull())
      state->channel.Stop();
    // Dropping the old handle keeps volume and pitch changes made before the next update away from
    // the stopped channel.
    state->channel = Channel();
    // GetPlaybackState reports STARTING from here on, though nothing sounds yet. A second Start
    // before the update leaves a single pending start, as the request is a flag and not a count.
    state->state = PLAYBACK_STARTING;
    state->startPending = true;
    return OK;
  }

  Result EventInstance::Stop(StopMode mode)
  {
    // The mode is checked before the handle, so a bad mode gives ERR_INVALID_PARAM even on a stale
    // instance.
    if (mode != STOP_ALLOWFADEOUT && mode != STOP_IMMEDIATE)
      return ERR_INVALID_PARAM;
    if (!FindInstance(m_id))
      return ERR_INVALID_HANDLE;
    // Events carry no fade-out, so both modes stop at once.
    StopInstance(m_id);
    return OK;
  }

  Result EventInstance::Release()
  {
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    // Just a mark: a playing sound goes on, and the handle keeps working until the record is
    // removed.
    state->releaseRequested = true;
    return OK;
  }

  Result EventInstance::GetPlaybackState(PlaybackState *playback) const
  {
    if (!playback)
      return ERR_INVALID_PARAM;
    *playback = PLAYBACK_STOPPED;
    // The default above means a stale handle reads as stopped, along with the error.
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *playback = state->state;
    return OK;
  }

  Result EventInstance::SetVolume(float volume)
  {
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    if (std::isnan(volume))
      return ERR_INVALID_PARAM;
    // Negative volume is taken as 0, whereas SetPitch refuses negative input: SetVolume(-1) stores
    // 0 and returns OK, SetPitch(-1) returns an error and keeps the old pitch.
    state->volume = volume < 0.0f ? 0.0f : volume;
    ApplyVolume(*state);
    return OK;
  }

  Result EventInstance::GetVolume(float *volume) const
  {
    if (!volume)
      return ERR_INVALID_PARAM;
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *volume = state->volume;
    return OK;
  }

  Result EventInstance::SetPitch(float pitch)
  {
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    if (std::isnan(pitch) || pitch < 0.0f)
      return ERR_INVALID_PARAM;
    state->pitch = pitch;
    // Unlike volume, pitch has no share from the event, so the value goes to the channel as it is.
    if (!state->channel.IsNull())
      state->channel.SetPitch(pitch);
    return OK;
  }

  Result EventInstance::GetPitch(float *pitch) const
  {
    if (!pitch)
      return ERR_INVALID_PARAM;
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *pitch = state->pitch;
    return OK;
  }

  Result EventInstance::GetParameterCount(int *count) const
  {
    if (!count)
      return ERR_INVALID_PARAM;
    *count = 0;
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *count = static_cast<int>(state->parameters.size());
    return OK;
  }

  Result EventInstance::SetParameterValueByIndex(int index, float value)
  {
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    // With three parameters the valid indices are 0 to 2; an event without parameters refuses
    // every index.
    if (index < 0 || index >= static_cast<int>(state->parameters.size()) || std::isnan(value))
      return ERR_INVALID_PARAM;
    // The value is stored for reading back; nothing here passes it to the channel or limits its
    // range.
    state->parameters[static_cast<size_t>(index)] = value;
    return OK;
  }

  Result EventInstance::GetParameterValueByIndex(int index, float *value) const
  {
    if (!value)
      return ERR_INVALID_PARAM;
    *value = 0.0f;
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    if (index < 0 || index >= static_cast<int>(state->parameters.size()))
      return ERR_INVALID_PARAM;
    *value = state->parameters[static_cast<size_t>(index)];
    return OK;
  }

  Result EventInstance::SetCallback(EventCallback callback, EventCallbackType mask)
  {
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    state->callback = callback;
    // Without a callback the mask is cleared, so no callback type stays selected with no function
    // to call.
    state->mask = callback ? mask : 0;
    return OK;
  }

  Result EventInstance::SetUserData(void *userData)
  {
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    state->userData = userData;
    return OK;
  }

  Result EventInstance::GetUserData(void **userData) const
  {
    if (!userData)
      return ERR_INVALID_PARAM;
    *userData = nullptr;
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *userData = state->userData;
    return OK;
  }

  Result EventInstance::GetDescription(EventDescription *description) const
  {
    if (!description)
      return ERR_INVALID_PARAM;
    *description = EventDescription();
    // The returned description may itself be stale if its event was unloaded; its IsValid tells.
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *description = EventDescription::FromId(state->description);
    return OK;
  }

  Result EventInstance::GetChannel(Channel *channel) const
  {
    if (!channel)
      return ERR_INVALID_PARAM;
    *channel = Channel();
    InstanceState *state = FindInstance(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *channel = state->channel;
    return OK;
  }
}
