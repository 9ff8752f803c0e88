#pragma once

#include "types/object/GameComponent.h"

#include <string>

namespace Framework
{
  class VantorAudio;
  struct SoundInstance;

  // Plays sounds by name for gameplay code and scripts. The caller owns the
  // record: it carries the play parameters in and what stops the sound out.
  class SoundEmitter : public GameComponent
  {
  public:
    SoundEmitter();

    // False when there is no audio system or it does not know the name.
    bool Play(std::string name, SoundInstance *instance);

    VantorAudio *m_audio = nullptr;
  };
}
