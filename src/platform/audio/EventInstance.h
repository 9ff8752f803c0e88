#pragma once

#include "platform/audio/AudioTypes.h"
#include "platform/audio/Channel.h"

namespace Platform::Audio::Studio
{
  class EventDescription;
  class EventInstance;

  // Called inside Studio::System::Update on the frame thread.
  using EventCallback = Result (*)(EventCallbackType type, EventInstance instance, void *parameters);

  // One playing (or playable) copy of an event. A start is carried out by the
  // next update: first the STARTING callback, then the sound starts on the
  // event's bus. A released instance lives on until it has stopped.
  class EventInstance
  {
  public:
    EventInstance() = default;

    bool IsNull() const { return m_id.IsNull(); }
    bool IsValid() const;
    bool operator==(const EventInstance &other) const { return m_id == other.m_id; }

    Result Start();
    Result Stop(StopMode mode);
    Result Release();
    Result GetPlaybackState(PlaybackState *state) const;
    Result SetVolume(float volume);
    Result GetVolume(float *volume) const;
    Result SetPitch(float pitch);
    Result GetPitch(float *pitch) const;
    Result GetParameterCount(int *count) const;
    Result SetParameterValueByIndex(int index, float value);
    Result GetParameterValueByIndex(int index, float *value) const;
    Result SetCallback(EventCallback callback, EventCallbackType mask = EVENT_CALLBACK_ALL);
    Result SetUserData(void *userData);
    Result GetUserData(void **userData) const;
    Result GetDescription(EventDescription *description) const;
    // The low-level channel while it plays (null otherwise).
    Result GetChannel(Channel *channel) const;

    HandleId GetId() const { return m_id; }
    static EventInstance FromId(HandleId id)
    {
      EventInstance instance;
      instance.m_id = id;
      return instance;
    }

  private:
    HandleId m_id;
  };
}
