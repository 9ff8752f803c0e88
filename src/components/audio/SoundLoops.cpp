/*
 * Keeps a table of looping sounds by name and passes start and stop requests on to the audio
 * system. A record's m_playing flag decides what happens: Play acts only when it is clear,
 * StopLoop only when it is set. Audio() picks the system at each call, preferring the one given at
 * construction over g_Audio.
 */
#include "components/audio/SoundLoops.h"

#include "systems/audio/VantorAudio.h"

namespace Framework
{
  SoundLoops::SoundLoops(SoundLoops &&other) noexcept
    : m_audio(other.m_audio), m_loops(std::move(other.m_loops))
  {
    other.m_loops.clear();
  }

  SoundLoops::~SoundLoops() { StopAll(); }

  VantorAudio *SoundLoops::Audio() const { return m_audio ? m_audio : g_Audio; }

  void SoundLoops::PlayLoop(const std::string &name)
  {
    const SoundInstance record(1.0f);
    Play(name, &record);
  }

  void SoundLoops::Play(const std::string &name, const SoundInstance *record)
  {
    auto found = m_loops.find(name);
    // A loop already playing keeps its settings; the new record is ignored.
    if (found != m_loops.end() && found->second.m_playing)
      return;
    SoundInstance &loop = m_loops[name];
    loop = record ? *record : SoundInstance();
    loop.m_mode = SoundInstance::MODE_LOOPED;
    // The copied record may carry the caller's channel and instance, which this loop must not stop
    // later.
    loop.m_channelIndex = -1;
    loop.m_instance = Platform::Audio::Studio::EventInstance();
    // Marked playing only when it started, so a sound that failed (or is not
    // in the table) is tried again by the next request.
    VantorAudio *audio = Audio();
    // The audio system gets the address of the stored record, which stays valid because an
    // unordered_map does not move its elements when it grows.
    loop.m_playing = audio && audio->Play(name, &loop);
  }

  void SoundLoops::StopLoop(const std::string &name)
  {
    auto found = m_loops.find(name);
    if (found == m_loops.end() || !found->second.m_playing)
      return;
    SoundInstance &loop = found->second;
    if (VantorAudio *audio = Audio())
      audio->StopSound(&loop);
    loop.m_playing = false;
    // Forgotten, so a later stop cannot reach a channel another sound now uses.
    loop.m_channelIndex = -1;
    loop.m_instance = Platform::Audio::Studio::EventInstance();
  }

  void SoundLoops::StopAll()
  {
    // StopLoop changes records but erases none, so the iteration stays valid.
    for (auto &entry : m_loops)
      if (entry.second.m_playing)
        StopLoop(entry.first);
  }

  bool SoundLoops::IsPlaying(const std::string &name) const
  {
    auto found = m_loops.find(name);
    return found != m_loops.end() && found->second.m_playing;
  }

  const SoundInstance *SoundLoops::Find(const std::string &name) const
  {
    auto found = m_loops.find(name);
    return found == m_loops.end() ? nullptr : &found->second;
  }
}
