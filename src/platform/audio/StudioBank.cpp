/*
 * Loads and unloads the audio of a bank's events and takes the whole bank out of the studio's
 * tables. The bank holds handles to its events, and instances are matched to them by description
 * id. Unloading goes from users to owners: instances stop, sounds are released, then instances,
 * events and finally the bank are removed.
 */
#include "platform/audio/StudioCore.h"

namespace Platform::Audio::Studio
{
  using namespace Internal;

  bool Bank::IsValid() const { return FindBank(m_id) != nullptr; }

  Result Bank::LoadSampleData()
  {
    BankState *state = FindBank(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    Result first = OK;
    for (HandleId id : state->events)
      if (EventState *event = FindEvent(id))
      {
        const Result result = LoadEventSound(*event);
        // A failure does not end the loop: if the second of three events fails, the third is still
        // loaded and the second's error is returned.
        if (first == OK)
          first = result;
      }
    state->sampleDataLoaded = true;
    return first;
  }

  Result Bank::UnloadSampleData()
  {
    BankState *state = FindBank(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    StudioCore &studio = GetStudio();
    for (HandleId id : state->events)
      if (EventState *event = FindEvent(id))
      {
        // Instances are stopped but kept, as the event itself stays and they can be started again.
        for (HandleId instance : studio.instances.Ids())
          if (studio.instances.Get(instance)->description == id)
            StopInstance(instance);
        if (!event->sound.IsNull())
          event->sound.Release();
        // An empty handle marks the event as having no audio, so GetLength reports 0.
        event->sound = Sound();
      }
    state->sampleDataLoaded = false;
    return OK;
  }

  Result Bank::Unload()
  {
    BankState *state = FindBank(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    StudioCore &studio = GetStudio();
    // Runs first because it needs the events and instances that are removed below.
    UnloadSampleData();
    state = FindBank(m_id);
    for (HandleId id : state->events)
    {
      // Instances go before their event, so none is left with the id of a removed description.
      for (HandleId instance : studio.instances.Ids())
        if (studio.instances.Get(instance)->description == id)
          studio.instances.Remove(instance);
      studio.events.Remove(id);
    }
    // The path list belongs to the bank's record, so these entries must be erased before the bank
    // is removed.
    for (const std::string &path : state->strings)
      studio.pathToId.erase(path);
    // Queued callbacks of removed instances find nothing and are dropped.
    studio.banks.Remove(m_id);
    return OK;
  }

  Result Bank::GetEventCount(int *count) const
  {
    if (!count)
      return ERR_INVALID_PARAM;
    *count = 0;
    BankState *state = FindBank(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *count = static_cast<int>(state->events.size());
    return OK;
  }

  Result Bank::GetStringCount(int *count) const
  {
    if (!count)
      return ERR_INVALID_PARAM;
    *count = 0;
    BankState *state = FindBank(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *count = static_cast<int>(state->strings.size());
    return OK;
  }

  Result Bank::GetPath(std::string *path) const
  {
    if (!path)
      return ERR_INVALID_PARAM;
    path->clear();
    BankState *state = FindBank(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *path = state->path;
    return OK;
  }
}
