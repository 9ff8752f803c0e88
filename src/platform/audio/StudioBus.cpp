/*
 * Answers bus handle calls by looking up the BusState behind the handle. FindBus returns null for
 * a stale handle and while the Studio system is not initialized, so both cases end in
 * ERR_INVALID_HANDLE. Output arguments are checked and reset first, which leaves callers a defined
 * value on failure. Pausing is passed on to the bus's channel group, while stopping walks the
 * instances of the shared core.
 */
#include "platform/audio/StudioCore.h"

namespace Platform::Audio::Studio
{
  using namespace Internal;

  bool Bus::IsValid() const { return FindBus(m_id) != nullptr; }

  Result Bus::GetChannelGroup(ChannelGroup *group) const
  {
    if (!group)
      return ERR_INVALID_PARAM;
    *group = ChannelGroup();
    BusState *state = FindBus(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *group = state->group;
    return OK;
  }

  Result Bus::LockChannelGroup()
  {
    BusState *state = FindBus(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    state->locked = true;
    return OK;
  }

  Result Bus::UnlockChannelGroup()
  {
    BusState *state = FindBus(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    state->locked = false;
    return OK;
  }

  Result Bus::SetPaused(bool paused)
  {
    BusState *state = FindBus(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    return state->group.SetPaused(paused);
  }

  Result Bus::GetPaused(bool *paused) const
  {
    if (!paused)
      return ERR_INVALID_PARAM;
    *paused = false;
    BusState *state = FindBus(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    return state->group.GetPaused(paused);
  }

  Result Bus::StopAllEvents(StopMode mode)
  {
    if (mode != STOP_ALLOWFADEOUT && mode != STOP_IMMEDIATE)
      return ERR_INVALID_PARAM;
    if (!FindBus(m_id))
      return ERR_INVALID_HANDLE;
    StudioCore &studio = GetStudio();
    // An instance knows its event and the event knows its bus, so the match takes two lookups.
    // StopInstance queues the STOPPED callback instead of calling it; a later System::Update
    // delivers it.
    for (HandleId id : studio.instances.Ids())
    {
      const InstanceState *instance = studio.instances.Get(id);
      const EventState *event = studio.events.Get(instance->description);
      if (event && event->bus == m_id)
        StopInstance(id);
    }
    return OK;
  }

  Result Bus::GetId(Guid *id) const
  {
    if (!id)
      return ERR_INVALID_PARAM;
    *id = Guid{};
    BusState *state = FindBus(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *id = state->id;
    return OK;
  }

  Result Bus::GetPath(std::string *path) const
  {
    if (!path)
      return ERR_INVALID_PARAM;
    path->clear();
    BusState *state = FindBus(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *path = state->path;
    return OK;
  }
}
