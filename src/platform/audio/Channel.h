#pragma once

#include "platform/audio/AudioTypes.h"

namespace Platform::Audio
{
  class Channel;
  class ChannelGroup;
  class Sound;

  // Called inside System::Update on the frame thread (never from the mixer's thread).
  using ChannelCallback = Result (*)(Channel channel, ChannelControlType controlType,
                                     ChannelCallbackType callbackType, void *commandData1, void *commandData2);

  // One voice of the mixer, found again by its index. A channel ends when its
  // sound ends (or is stopped); its handle is then stale.
  class Channel
  {
  public:
    Channel() = default;

    bool IsNull() const { return m_id.IsNull(); }
    bool operator==(const Channel &other) const { return m_id == other.m_id; }

    Result Stop();
    Result IsPlaying(bool *playing) const;
    Result SetPaused(bool paused);
    Result GetPaused(bool *paused) const;
    Result SetVolume(float volume);
    Result GetVolume(float *volume) const;
    Result SetPitch(float pitch);
    Result GetPitch(float *pitch) const;
    // MODE_LOOP_NORMAL loops, MODE_LOOP_OFF plays once; other bits are ignored.
    Result SetMode(Mode mode);
    Result GetMode(Mode *mode) const;
    Result SetChannelGroup(ChannelGroup group);
    Result GetChannelGroup(ChannelGroup *group) const;
    Result SetUserData(void *userData);
    Result GetUserData(void **userData) const;
    Result SetCallback(ChannelCallback callback);
    Result GetIndex(int *index) const;
    Result GetCurrentSound(Sound *sound) const;
    // What reaches the output: the channel's volume times that of every group
    // above it, or 0 while the channel or any of those groups is paused.
    Result GetAudibility(float *audibility) const;
    // Milliseconds into the current pass of the sound.
    Result GetPosition(unsigned int *milliseconds) const;

    HandleId GetId() const { return m_id; }
    static Channel FromId(HandleId id)
    {
      Channel channel;
      channel.m_id = id;
      return channel;
    }

  private:
    HandleId m_id;
  };
}
