#pragma once

#include "platform/audio/AudioTypes.h"
#include "platform/audio/ChannelGroup.h"

#include <string>

namespace Platform::Audio::Studio
{
  // A mixing bus of the banks, carried by a channel group of the low-level
  // tree; "bus:/" is the master group itself.
  class Bus
  {
  public:
    Bus() = default;

    bool IsNull() const { return m_id.IsNull(); }
    bool IsValid() const;
    bool operator==(const Bus &other) const { return m_id == other.m_id; }

    Result GetChannelGroup(ChannelGroup *group) const;
    // Keeps the channel group while no event plays on the bus.
    Result LockChannelGroup();
    Result UnlockChannelGroup();
    Result SetPaused(bool paused);
    Result GetPaused(bool *paused) const;
    Result StopAllEvents(StopMode mode);
    Result GetId(Guid *id) const;
    Result GetPath(std::string *path) const;

    HandleId GetHandleId() const { return m_id; }
    static Bus FromId(HandleId id)
    {
      Bus bus;
      bus.m_id = id;
      return bus;
    }

  private:
    HandleId m_id;
  };
}
