#pragma once

#include "platform/audio/AudioTypes.h"

#include <string>

namespace Platform::Audio::Studio
{
  class EventInstance;

  // An event as a bank defines it: its audio, loop flag, volume, parameter
  // count and output bus. Valid while its bank is loaded.
  class EventDescription
  {
  public:
    EventDescription() = default;

    bool IsNull() const { return m_id.IsNull(); }
    bool IsValid() const;
    bool operator==(const EventDescription &other) const { return m_id == other.m_id; }

    // Loads the event's audio on first use when the bank's sample data is not loaded.
    Result CreateInstance(EventInstance *instance);
    Result GetId(Guid *id) const;
    Result GetPath(std::string *path) const;
    Result GetParameterCount(int *count) const;
    Result IsOneshot(bool *oneshot) const;
    Result GetInstanceCount(int *count) const;
    Result GetLength(int *milliseconds) const;
    Result ReleaseAllInstances();

    HandleId GetHandleId() const { return m_id; }
    static EventDescription FromId(HandleId id)
    {
      EventDescription description;
      description.m_id = id;
      return description;
    }

  private:
    HandleId m_id;
  };
}
