/*
 * Keeps one pending and one current volume, static and so shared by all sounds, and hands only an
 * applied volume to the subclass.
 */
#include "systems/audio/Sound.h"

namespace Framework
{
  float Sound::s_pendingVolume = 1.0f;
  float Sound::s_currentVolume = 1.0f;

  void Sound::SetVolume(float volume, bool apply)
  {
    if (!apply)
    {
      s_pendingVolume = volume;
      return;
    }
    s_currentVolume = volume;
    ApplyVolume(volume);
  }
}
