#pragma once

#include "platform/audio/AudioTypes.h"
#include "platform/audio/Channel.h"
#include "platform/audio/ChannelGroup.h"
#include "platform/audio/Dsp.h"
#include "platform/audio/Sound.h"

namespace Platform::Audio
{
  // The low-level mixer on SDL2_mixer. One system is open at a time; handles
  // made by a released system are stale afterwards.
  //
  // Playback follows the middleware's command model: what a call sets is heard
  // from the next Update, so a channel started paused and then set up
  // (group, volume, pitch, loop mode) starts exactly as set up. End callbacks
  // are delivered inside Update.
  class System
  {
  public:
    System() = default;

    static Result Create(System *system);

    bool IsNull() const { return m_generation == 0; }
    bool IsValid() const;

    // Opens the output device with maxChannels voices (1..4095).
    Result Init(int maxChannels, unsigned int flags = INIT_NORMAL, void *extraDriverData = nullptr);
    // Stops everything, frees every sound, group and DSP, and closes the device.
    Result Release();
    Result Update();

    Result GetNumDrivers(int *drivers) const;
    // OUTPUT_NOSOUND re-opens on the silent driver; allowed only while nothing plays.
    Result SetOutput(OutputType output);
    Result GetOutput(OutputType *output) const;

    Result GetMasterChannelGroup(ChannelGroup *group) const;
    Result CreateChannelGroup(const char *name, ChannelGroup *group);
    Result CreateDSPByType(int type, Dsp *dsp);
    Result CreateSound(const char *path, Mode mode, Sound *sound);
    Result CreateStream(const char *path, Mode mode, Sound *sound);

    // A null group means the master group.
    Result PlaySound(Sound sound, ChannelGroup group, bool paused, Channel *channel);
    // The channel playing at that index, or a null handle when the index is free.
    Result GetChannel(int index, Channel *channel) const;
    Result GetChannelsPlaying(int *channels, int *realChannels = nullptr) const;
    Result GetCpuUsage(CpuUsage *usage) const;

    uint32_t GetGeneration() const { return m_generation; }
    static System FromGeneration(uint32_t generation)
    {
      System system;
      system.m_generation = generation;
      return system;
    }

  private:
    uint32_t m_generation = 0;
  };
}
