/*
 * Answers questions about a loaded event and creates its instances. The description is a handle
 * into the studio's shared tables, and instances refer back to it by the same id, so finding them
 * means scanning the instance table. Getters that set a default before the lookup leave that
 * default in place when the handle is stale.
 */
#include "platform/audio/StudioCore.h"

namespace Platform::Audio::Studio
{
  using namespace Internal;

  bool EventDescription::IsValid() const { return FindEvent(m_id) != nullptr; }

  // A result other than OK can still come with a live instance, so callers must look at the handle
  // as well as the result.
  Result EventDescription::CreateInstance(EventInstance *instance)
  {
    if (!instance)
      return ERR_INVALID_PARAM;
    *instance = EventInstance();
    EventState *event = FindEvent(m_id);
    if (!event)
      return ERR_INVALID_HANDLE;
    // Missing audio is reported here; the instance still exists and its starts fail quietly.
    const Result loaded = LoadEventSound(*event);
    InstanceState state;
    state.description = m_id;
    // One slot per parameter, starting at 0. The size of this list is later the range that
    // EventInstance checks indices against.
    state.parameters.assign(static_cast<size_t>(event->parameterCount), 0.0f);
    const HandleId id = GetStudio().instances.Add(std::move(state));
    *instance = EventInstance::FromId(id);
    return loaded;
  }

  Result EventDescription::GetId(Guid *id) const
  {
    if (!id)
      return ERR_INVALID_PARAM;
    *id = Guid{};
    EventState *event = FindEvent(m_id);
    if (!event)
      return ERR_INVALID_HANDLE;
    *id = event->id;
    return OK;
  }

  Result EventDescription::GetPath(std::string *path) const
  {
    if (!path)
      return ERR_INVALID_PARAM;
    path->clear();
    EventState *event = FindEvent(m_id);
    if (!event)
      return ERR_INVALID_HANDLE;
    *path = event->path;
    return OK;
  }

  Result EventDescription::GetParameterCount(int *count) const
  {
    if (!count)
      return ERR_INVALID_PARAM;
    *count = 0;
    EventState *event = FindEvent(m_id);
    if (!event)
      return ERR_INVALID_HANDLE;
    *count = event->parameterCount;
    return OK;
  }

  Result EventDescription::IsOneshot(bool *oneshot) const
  {
    if (!oneshot)
      return ERR_INVALID_PARAM;
    *oneshot = false;
    EventState *event = FindEvent(m_id);
    if (!event)
      return ERR_INVALID_HANDLE;
    *oneshot = !event->loop;
    return OK;
  }

  Result EventDescription::GetInstanceCount(int *count) const
  {
    if (!count)
      return ERR_INVALID_PARAM;
    *count = 0;
    if (!FindEvent(m_id))
      return ERR_INVALID_HANDLE;
    StudioCore &studio = GetStudio();
    // Counts stopped instances too, and released ones until their record is removed.
    for (HandleId id : studio.instances.Ids())
      if (studio.instances.Get(id)->description == m_id)
        ++*count;
    return OK;
  }

  Result EventDescription::GetLength(int *milliseconds) const
  {
    if (!milliseconds)
      return ERR_INVALID_PARAM;
    *milliseconds = 0;
    EventState *event = FindEvent(m_id);
    if (!event)
      return ERR_INVALID_HANDLE;
    unsigned int length = 0;
    // While the audio is not loaded the length is reported as 0 with OK, so 0 does not mean an
    // empty sound.
    if (!event->sound.IsNull())
      event->sound.GetLength(&length);
    *milliseconds = static_cast<int>(length);
    return OK;
  }

  // Stops and marks the instances without removing them, so GetInstanceCount can still include
  // them straight after this call.
  Result EventDescription::ReleaseAllInstances()
  {
    if (!FindEvent(m_id))
      return ERR_INVALID_HANDLE;
    StudioCore &studio = GetStudio();
    for (HandleId id : studio.instances.Ids())
    {
      InstanceState *state = studio.instances.Get(id);
      if (state->description == m_id)
      {
        StopInstance(id);
        // Looked up again rather than through the earlier pointer, because StopInstance has worked
        // on the record in between.
        studio.instances.Get(id)->releaseRequested = true;
      }
    }
    return OK;
  }
}
