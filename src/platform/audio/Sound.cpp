/*
 * Reads sound records and frees their audio data through handles. Release ends the channels that
 * use the sound, then frees the data, then drops the record, after which copies of the handle fail
 * their lookup.
 */
#include "platform/audio/AudioCore.h"

namespace Platform::Audio
{
  using namespace Internal;

  Result Sound::Release()
  {
    SoundState *state = FindSound(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    Core &core = GetCore();
    // Channels must finish before the data is freed, because the mixer would otherwise go on
    // reading it.
    for (int index = 0; index < core.maxChannels; ++index)
    {
      ChannelState &channel = *core.channels[index];
      if (channel.used && channel.sound == m_id)
      {
        FinishChannel(index);
        // Clears the link so the slot does not keep the id of a removed sound.
        channel.sound = HandleId{};
      }
    }
    // The record can hold a decoded chunk or a music stream, and each has its own SDL_mixer call
    // to free it.
    if (state->chunk)
      Mix_FreeChunk(state->chunk);
    if (state->music)
      Mix_FreeMusic(state->music);
    // Has to precede Remove, since the byte count is read from the record.
    AddMemory(-static_cast<long long>(state->bytes + sizeof(SoundState)));
    core.sounds.Remove(m_id);
    return OK;
  }

  Result Sound::GetLength(unsigned int *milliseconds) const
  {
    if (!milliseconds)
      return ERR_INVALID_PARAM;
    *milliseconds = 0;
    SoundState *state = FindSound(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *milliseconds = state->lengthMs;
    return OK;
  }

  Result Sound::GetMode(Mode *mode) const
  {
    if (!mode)
      return ERR_INVALID_PARAM;
    *mode = MODE_DEFAULT;
    SoundState *state = FindSound(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *mode = state->mode;
    return OK;
  }

  Result Sound::IsStream(bool *stream) const
  {
    if (!stream)
      return ERR_INVALID_PARAM;
    *stream = false;
    SoundState *state = FindSound(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *stream = state->stream;
    return OK;
  }

  Result Sound::GetName(std::string *path) const
  {
    if (!path)
      return ERR_INVALID_PARAM;
    path->clear();
    SoundState *state = FindSound(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *path = state->path;
    return OK;
  }

  Result Sound::SetUserData(void *userData)
  {
    SoundState *state = FindSound(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    // Just the pointer is kept; Release does not free what it points to.
    state->userData = userData;
    return OK;
  }

  Result Sound::GetUserData(void **userData) const
  {
    if (!userData)
      return ERR_INVALID_PARAM;
    *userData = nullptr;
    SoundState *state = FindSound(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *userData = state->userData;
    return OK;
  }
}
