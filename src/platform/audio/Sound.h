#pragma once

#include "platform/audio/AudioTypes.h"

#include <string>

namespace Platform::Audio
{
  // Audio data: a sample decoded whole into memory, or a stream read from its
  // file while it plays. Only one stream plays at a time (the mixer has one
  // music voice): starting a stream ends the one that was playing.
  class Sound
  {
  public:
    Sound() = default;

    bool IsNull() const { return m_id.IsNull(); }
    bool operator==(const Sound &other) const { return m_id == other.m_id; }

    // Channels still playing the sound are stopped first.
    Result Release();
    Result GetLength(unsigned int *milliseconds) const;
    Result GetMode(Mode *mode) const;
    Result IsStream(bool *stream) const;
    Result GetName(std::string *path) const;
    Result SetUserData(void *userData);
    Result GetUserData(void **userData) const;

    HandleId GetId() const { return m_id; }
    static Sound FromId(HandleId id)
    {
      Sound sound;
      sound.m_id = id;
      return sound;
    }

  private:
    HandleId m_id;
  };
}
