#pragma once

#include "platform/audio/AudioTypes.h"

#include <string>

namespace Platform::Audio
{
  class Dsp;

  // A node of the mixing tree. A channel's audible volume is its own volume
  // times that of its group and of every group above it up to the master; a
  // paused group silences every channel below it.
  class ChannelGroup
  {
  public:
    ChannelGroup() = default;

    bool IsNull() const { return m_id.IsNull(); }
    bool operator==(const ChannelGroup &other) const { return m_id == other.m_id; }

    Result SetVolume(float volume);
    Result GetVolume(float *volume) const;
    Result SetPaused(bool paused);
    Result GetPaused(bool *paused) const;
    // Moves the child under this group; a group cannot go under itself or its own descendants.
    Result AddGroup(ChannelGroup child);
    Result GetParentGroup(ChannelGroup *parent) const;
    Result GetNumGroups(int *count) const;
    Result AddDSP(int index, Dsp dsp);
    Result GetNumDSPs(int *count) const;
    Result GetDSP(int index, Dsp *dsp) const;
    Result GetName(std::string *name) const;
    // Channels playing directly in this group (not in its subgroups).
    Result GetNumChannels(int *count) const;
    // Stops every channel in this group and its subgroups.
    Result Stop();
    // Its channels and subgroups move to its parent. The master group cannot be released.
    Result Release();

    HandleId GetId() const { return m_id; }
    static ChannelGroup FromId(HandleId id)
    {
      ChannelGroup group;
      group.m_id = id;
      return group;
    }

  private:
    HandleId m_id;
  };
}
