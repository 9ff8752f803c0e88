#pragma once

#include <string>

namespace Framework
{
  struct SoundInstance;

  // One playable entry of the audio system's sound table.
  class Sound
  {
  public:
    virtual ~Sound() = default;

    virtual bool Play(SoundInstance &instance) = 0;
    virtual std::string GetName() { return m_name; }
    // With apply false the volume is kept as pending; with apply true it
    // becomes the current volume and reaches the sound's last started playing.
    virtual void SetVolume(float volume, bool apply);

    static float GetPendingVolume() { return s_pendingVolume; }
    static float GetCurrentVolume() { return s_currentVolume; }

  protected:
    virtual void ApplyVolume(float) {}

    std::string m_name;

  private:
    static float s_pendingVolume;
    static float s_currentVolume;
  };
}
