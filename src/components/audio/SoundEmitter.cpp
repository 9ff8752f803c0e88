#include "components/audio/SoundEmitter.h"

#include "systems/audio/VantorAudio.h"

namespace Framework
{
  SoundEmitter::SoundEmitter() : m_audio(g_Audio) {}

  bool SoundEmitter::Play(std::string name, SoundInstance *instance)
  {
    // Taken afresh each time: the component may outlive one audio system or
    // have been made before it existed.
    m_audio = g_Audio;
    if (!m_audio)
      return false;
    return m_audio->Play(name, instance);
  }
}
