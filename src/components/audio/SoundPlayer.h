#pragma once

#include "components/audio/SoundLoops.h"
#include "types/object/GameComponent.h"

#include <string>

namespace Framework
{
  // Starts and stops looping sounds by name, one record per name, so a loop
  // asked for every frame plays once. Going away stops whatever still plays.
  class SoundPlayer : public GameComponent
  {
  public:
    SoundPlayer() = default;
    SoundPlayer(SoundPlayer &&other) = default;
    // Two players sharing one record would each stop the other's sound.
    SoundPlayer(const SoundPlayer &) = delete;
    ~SoundPlayer() override;

    // Plays the name looped at full volume and normal pitch.
    void PlayLoop(std::string name);
    void StopLoop(std::string name);
    // Copies the record under the name and plays it looped, unless that name
    // plays already.
    void Play(const std::string &name, const SoundInstance *record);
    void Stop(std::string name, int unused);

    bool IsPlaying(const std::string &name) const { return m_loops.IsPlaying(name); }
    const SoundInstance *FindLoop(const std::string &name) const { return m_loops.Find(name); }

    // Uses the published audio system at each call.
    SoundLoops m_loops;
  };
}
