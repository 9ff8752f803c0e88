/*
 * Loads one sound file at construction and plays it on a low-level channel. The system and the two
 * groups are static and come from the first file made, so Play uses those shared handles. A looped
 * channel carries the address of its SoundInstance record as user data, by which StopSound
 * recognises it; the record must therefore stay at its address while the loop plays.
 */
#include "systems/audio/SoundFile.h"

#include "systems/audio/FmodCheck.h"
#include "systems/audio/SoundInstance.h"

namespace Framework
{
  using namespace Platform::Audio;

  System SoundFile::s_system;
  ChannelGroup SoundFile::s_musicGroup;
  ChannelGroup SoundFile::s_sfxGroup;

  SoundFile::SoundFile(System system, const std::string &path, ChannelGroup musicGroup, ChannelGroup sfxGroup,
                       bool stream)
    : m_stream(stream)
  {
    // While the shared system is valid, the groups passed by later files are ignored; their system
    // argument still loads the sound below.
    if (!s_system.IsValid())
    {
      s_system = system;
      s_musicGroup = musicGroup;
      s_sfxGroup = sfxGroup;
    }
    if (stream)
      CheckFmodResult(system.CreateStream(path.c_str(), MODE_CREATESTREAM, &m_sound));
    else
      CheckFmodResult(system.CreateSound(path.c_str(), MODE_DEFAULT, &m_sound));
  }

  SoundFile::~SoundFile()
  {
    // After the system is gone the handle is stale and there is nothing to free.
    if (s_system.IsValid() && !m_sound.IsNull())
      CheckFmodResult(m_sound.Release());
  }

  bool SoundFile::Play(SoundInstance &record)
  {
    record.m_kind = SoundInstance::KIND_FILE;
    Channel channel;
    // Started paused, so that group, volume and pitch are in place before anything is heard.
    if (CheckFmodResult(s_system.PlaySound(m_sound, ChannelGroup(), true, &channel)))
      return false;
    const bool looped = record.m_mode == SoundInstance::MODE_LOOPED;
    // Only a looped file can be music; a one-shot always plays as an effect.
    CheckFmodResult(channel.SetChannelGroup(looped && record.m_music ? s_musicGroup : s_sfxGroup));
    CheckFmodResult(channel.SetVolume(record.m_volume));
    CheckFmodResult(channel.SetPitch(record.m_pitch));
    CheckFmodResult(channel.SetPaused(false));
    if (looped)
    {
      CheckFmodResult(channel.SetMode(MODE_LOOP_NORMAL));
      CheckFmodResult(channel.SetUserData(&record));
    }
    // Stays -1 if the query fails, which StopSound takes as no channel to stop.
    int index = -1;
    CheckFmodResult(channel.GetIndex(&index));
    record.m_channelIndex = index;
    CheckFmodResult(channel.SetCallback(ChannelCallback));
    m_lastChannel = channel;
    return true;
  }

  void SoundFile::ApplyVolume(float volume)
  {
    bool playing = false;
    // The result is compared directly and not logged: once a channel has ended, its old handle
    // answers with an error, which is ordinary here.
    if (m_lastChannel.IsPlaying(&playing) == OK && playing)
      CheckFmodResult(m_lastChannel.SetVolume(volume));
  }

  Result ChannelCallback(Channel channel, ChannelControlType, ChannelCallbackType callbackType, void *, void *)
  {
    if (callbackType == CHANNEL_CALLBACK_END)
      CheckFmodResult(channel.Stop());
    return OK;
  }
}
