#pragma once

#include "platform/audio/EventInstance.h"
#include "platform/audio/Sound.h"

namespace Framework
{
  // The caller's record of one playing of a sound: play parameters go in,
  // what is needed to stop the sound comes out.
  struct SoundInstance
  {
    enum EKind
    {
      KIND_EVENT = 0,
      KIND_FILE = 1,
    };
    enum EMode
    {
      MODE_ONE_SHOT = 0,
      MODE_LOOPED = 1,
    };

    SoundInstance() = default;
    explicit SoundInstance(float volume) : m_volume(volume) {}

    int m_kind = KIND_EVENT;  // written by the sound's Play
    int m_mode = MODE_ONE_SHOT;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    float *m_parameters = nullptr;  // values for the event's parameters, by index
    int m_parameterCount = 0;
    int m_channelIndex = -1;  // low-level channel of a played file; -1 for none
    bool m_playing = false;   // kept by the loop table of a SoundPlayer
    bool m_music = false;     // a looped file plays in the music group
    Platform::Audio::Studio::EventInstance m_instance;  // the event instance of a looped event
    Platform::Audio::Sound m_sound;  // a file's sound that StopSound releases when set
  };
}
