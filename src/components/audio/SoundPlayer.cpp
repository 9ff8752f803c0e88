/*
 * Forwards each call to m_loops, which holds all the state.
 */
#include "components/audio/SoundPlayer.h"

namespace Framework
{
  // The destructor of m_loops calls StopAll again and finds nothing playing.
  SoundPlayer::~SoundPlayer() { m_loops.StopAll(); }

  void SoundPlayer::PlayLoop(std::string name) { m_loops.PlayLoop(name); }

  void SoundPlayer::StopLoop(std::string name) { m_loops.StopLoop(name); }

  void SoundPlayer::Play(const std::string &name, const SoundInstance *record) { m_loops.Play(name, record); }

  void SoundPlayer::Stop(std::string name, int unused) { m_loops.Stop(name, unused); }
}
