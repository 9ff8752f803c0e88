#pragma once

#include "platform/audio/System.h"
#include "systems/audio/Sound.h"

#include <string>

namespace Framework
{
  // A sound-table entry that plays a loose sound file: a sample decoded whole,
  // or a stream for long files.
  class SoundFile : public Sound
  {
  public:
    SoundFile(Platform::Audio::System system, const std::string &path, Platform::Audio::ChannelGroup musicGroup,
              Platform::Audio::ChannelGroup sfxGroup, bool stream);
    ~SoundFile() override;
    SoundFile(const SoundFile &) = delete;
    SoundFile &operator=(const SoundFile &) = delete;

    bool Play(SoundInstance &instance) override;

    bool IsStream() const { return m_stream; }
    Platform::Audio::Sound GetSound() const { return m_sound; }

  protected:
    void ApplyVolume(float volume) override;

  private:
    Platform::Audio::Sound m_sound;
    bool m_stream = false;
    Platform::Audio::Channel m_lastChannel;

    // Shared by every file of one audio system; taken again by the first file
    // made after that system is gone.
    static Platform::Audio::System s_system;
    static Platform::Audio::ChannelGroup s_musicGroup;
    static Platform::Audio::ChannelGroup s_sfxGroup;
  };

  // Set on every channel of a file: a channel that ends is stopped.
  Platform::Audio::Result ChannelCallback(Platform::Audio::Channel channel,
                                          Platform::Audio::ChannelControlType controlType,
                                          Platform::Audio::ChannelCallbackType callbackType, void *commandData1,
                                          void *commandData2);
}
