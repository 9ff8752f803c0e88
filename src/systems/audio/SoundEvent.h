#pragma once

#include "platform/audio/StudioSystem.h"
#include "systems/audio/Sound.h"

#include <string>

namespace Framework
{
  // A sound-table entry that plays an event of the loaded banks.
  class SoundEvent : public Sound
  {
  public:
    SoundEvent(Platform::Audio::Studio::System system, const std::string &path);

    bool Play(SoundInstance &instance) override;

    const Platform::Audio::Guid &GetGuid() const { return m_guid; }
    Platform::Audio::Studio::EventDescription GetDescription() const { return m_description; }

  protected:
    void ApplyVolume(float volume) override;

  private:
    Platform::Audio::Studio::EventDescription m_description;
    Platform::Audio::Guid m_guid;
    Platform::Audio::Studio::EventInstance m_lastLooped;
  };

  // Set on every instance: when it is starting, every parameter goes to 1.0.
  Platform::Audio::Result EventInstanceCallback(Platform::Audio::EventCallbackType type,
                                                Platform::Audio::Studio::EventInstance instance, void *parameters);
}
