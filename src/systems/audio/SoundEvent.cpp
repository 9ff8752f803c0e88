/*
 * Plays bank events from a description that is looked up once, at construction. Each Play creates
 * a fresh instance, sets it up from the caller's record and starts it. A looped instance is handed
 * back in the record, which is then the caller's means of stopping it; a one-shot leaves nothing
 * behind in the record.
 */
#include "systems/audio/SoundEvent.h"

#include "systems/audio/FmodCheck.h"
#include "systems/audio/SoundInstance.h"

namespace Framework
{
  using namespace Platform::Audio;

  SoundEvent::SoundEvent(Studio::System system, const std::string &path)
  {
    CheckFmodResult(system.LookupId(path.c_str(), &m_guid));
    CheckFmodResult(system.GetEvent(path.c_str(), &m_description));
  }

  bool SoundEvent::Play(SoundInstance &record)
  {
    record.m_kind = SoundInstance::KIND_EVENT;
    Studio::EventInstance instance;
    // There is no early return from here on: every step runs whatever the earlier ones gave, and
    // failed gathers their errors for the result.
    bool failed = CheckFmodResult(m_description.CreateInstance(&instance));
    failed |= CheckFmodResult(instance.SetPitch(record.m_pitch));
    failed |= CheckFmodResult(instance.SetVolume(record.m_volume));
    int count = 0;
    failed |= CheckFmodResult(instance.GetParameterCount(&count));
    for (int i = 0; i < count; ++i)
    {
      // Event parameters beyond the record's array are set to 0: with two values and an event of
      // three parameters, index 2 gets 0.
      const float value = (record.m_parameters && i < record.m_parameterCount) ? record.m_parameters[i] : 0.0f;
      failed |= CheckFmodResult(instance.SetParameterValueByIndex(i, value));
    }
    // Set before Start, or the callback would miss the starting notice. An error here is logged
    // but does not make Play fail.
    CheckFmodResult(instance.SetCallback(EventInstanceCallback, EVENT_CALLBACK_ALL));
    failed |= CheckFmodResult(instance.Start());
    if (record.m_mode == SoundInstance::MODE_LOOPED)
    {
      // Kept for StopSound, which stops and releases it.
      record.m_instance = instance;
      // A second handle to the same instance, not a second instance. Only the newest loop is
      // remembered, so a volume change does not reach older ones.
      m_lastLooped = instance;
    }
    else
    {
      // A one-shot is released at once and ends by itself.
      failed |= CheckFmodResult(instance.Release());
    }
    return !failed;
  }

  void SoundEvent::ApplyVolume(float volume)
  {
    // StopSound may have released the instance meanwhile, so the handle is tested before use.
    if (m_lastLooped.IsValid())
      CheckFmodResult(m_lastLooped.SetVolume(volume));
  }

  Result EventInstanceCallback(EventCallbackType type, Studio::EventInstance instance, void *)
  {
    if (type == EVENT_CALLBACK_STARTING)
    {
      int count = 0;
      CheckFmodResult(instance.GetParameterCount(&count));
      for (int i = 0; i < count; ++i)
        CheckFmodResult(instance.SetParameterValueByIndex(i, 1.0f));
    }
    return OK;
  }
}
