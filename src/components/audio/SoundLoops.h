#pragma once

#include "systems/audio/SoundInstance.h"

#include <string>
#include <unordered_map>

namespace Framework
{
  class VantorAudio;

  // The loop bookkeeping of a SoundPlayer: one record per sound name, started
  // once and stopped once. Records are never removed, only marked not playing.
  class SoundLoops
  {
  public:
    // With no audio system given, the published one is used at each call.
    explicit SoundLoops(VantorAudio *audio = nullptr) : m_audio(audio) {}
    ~SoundLoops();
    SoundLoops(const SoundLoops &) = delete;
    SoundLoops &operator=(const SoundLoops &) = delete;
    // Pools move their elements; the moved-from table is left empty so its
    // destruction stops nothing the new one still plays.
    SoundLoops(SoundLoops &&other) noexcept;
    SoundLoops &operator=(SoundLoops &&) = delete;

    void PlayLoop(const std::string &name);
    void Play(const std::string &name, const SoundInstance *record);
    void StopLoop(const std::string &name);
    void Stop(const std::string &name, int unused) { (void)unused; StopLoop(name); }
    // Stops every playing loop (the player is going away).
    void StopAll();

    bool IsPlaying(const std::string &name) const;
    const SoundInstance *Find(const std::string &name) const;

  private:
    VantorAudio *Audio() const;

    VantorAudio *m_audio;
    std::unordered_map<std::string, SoundInstance> m_loops;
  };
}
