/*
 * Owns the single StudioCore and moves event instances from a pending start to playing and back to
 * stopped. A start waits as a flag on the instance and a stop leaves a queued callback;
 * UpdateStudio drains the queue first and then begins the starts. User callbacks may stop or
 * destroy the instance they are called for, so code that runs them looks the instance up again
 * afterwards. Buses are built here too, as a tree of low-level channel groups.
 */
#include "platform/audio/StudioCore.h"

#include <algorithm>

namespace Platform::Audio::Studio::Internal
{
  namespace
  {
    // Looks the instance up by handle at delivery time, so a callback queued for an instance that
    // has since been destroyed is dropped. The type is tested as a bit of the mask the user
    // registered.
    void Deliver(HandleId id, EventCallbackType type)
    {
      InstanceState *state = GetStudio().instances.Get(id);
      if (!state || !state->callback || !(state->mask & type))
        return;
      const EventCallback callback = state->callback;
      callback(type, EventInstance::FromId(id), nullptr);
    }

    // Begins a pending start: the STARTING callback first (it may still set
    // parameters or volume), then the sound on the event's bus.
    void BeginStart(HandleId id)
    {
      StudioCore &studio = GetStudio();
      InstanceState *state = studio.instances.Get(id);
      if (!state || !state->startPending)
        return;
      // Cleared before the callback so that this start is taken once. Whoever sets startPending
      // must also set PLAYBACK_STARTING, or the check after the callback drops the start.
      state->startPending = false;
      Deliver(id, EVENT_CALLBACK_STARTING);
      // The callback may have destroyed the instance, so the old pointer must not be used any
      // more.
      state = studio.instances.Get(id);
      if (!state || state->state != PLAYBACK_STARTING)
        return;  // stopped from inside its own callback
      EventState *event = studio.events.Get(state->description);
      BusState *bus = event ? studio.buses.Get(event->bus) : nullptr;
      Channel channel;
      Result result = event && !event->sound.IsNull() ? OK : ERR_NOT_LOADED;
      // Started paused, so that volume, pitch and loop mode are in place before anything is heard.
      // A missing bus passes a null group, which PlaySound turns into the master group.
      if (result == OK)
        result = studio.lowLevel.PlaySound(event->sound, bus ? bus->group : ChannelGroup(), true, &channel);
      if (result != OK)
      {
        state->state = PLAYBACK_STOPPED;
        Deliver(id, EVENT_CALLBACK_START_FAILED);
        return;
      }
      // The instance's volume scales the event's own: 0.5 on an event of 0.8 plays at 0.4.
      channel.SetVolume(state->volume * event->volume);
      channel.SetPitch(state->pitch);
      channel.SetMode(event->loop ? MODE_LOOP_NORMAL : MODE_LOOP_OFF);
      channel.SetPaused(false);
      state->channel = channel;
      state->state = PLAYBACK_PLAYING;
      Deliver(id, EVENT_CALLBACK_STARTED);
    }
  }

  StudioCore &GetStudio()
  {
    static StudioCore studio;
    return studio;
  }

  bool StudioReady()
  {
    const StudioCore &studio = GetStudio();
    return studio.created && studio.initialized;
  }

  // These four lookups return null until Initialize has succeeded and again after Release, which
  // is how handle methods come to report ERR_INVALID_HANDLE then.
  BankState *FindBank(HandleId id) { return StudioReady() ? GetStudio().banks.Get(id) : nullptr; }
  EventState *FindEvent(HandleId id) { return StudioReady() ? GetStudio().events.Get(id) : nullptr; }
  InstanceState *FindInstance(HandleId id) { return StudioReady() ? GetStudio().instances.Get(id) : nullptr; }
  BusState *FindBus(HandleId id) { return StudioReady() ? GetStudio().buses.Get(id) : nullptr; }

  HandleId FindEventById(const Guid &id)
  {
    StudioCore &studio = GetStudio();
    for (HandleId handle : studio.events.Ids())
      if (studio.events.Get(handle)->id == id)
        return handle;
    return HandleId{};
  }

  HandleId FindBusById(const Guid &id)
  {
    StudioCore &studio = GetStudio();
    for (HandleId handle : studio.buses.Ids())
      if (studio.buses.Get(handle)->id == id)
        return handle;
    return HandleId{};
  }

  // Text beginning with a brace is parsed and needs no loaded strings; other text must be a path
  // in pathToId. Success gives an id, not proof that an event with that id is loaded.
  bool ResolveId(const char *pathOrId, Guid *id)
  {
    if (!pathOrId || !id)
      return false;
    const std::string text = pathOrId;
    if (!text.empty() && text[0] == '{')
      return ParseGuid(text, id);
    const StudioCore &studio = GetStudio();
    auto found = studio.pathToId.find(text);
    if (found == studio.pathToId.end())
      return false;
    *id = found->second;
    return true;
  }

  void QueueCallback(HandleId instance, EventCallbackType type)
  {
    StudioCore &studio = GetStudio();
    studio.callbacks.push_back(PendingCallback{instance, type});
    studio.commandPeak = std::max(studio.commandPeak, PendingCommands());
  }

  // Does nothing when the sound is already there. After a failure event.sound stays null, so a
  // later call tries again.
  Result LoadEventSound(EventState &event)
  {
    if (!event.sound.IsNull())
      return OK;
    Sound sound;
    const Result result = GetStudio().lowLevel.CreateSound(event.file.c_str(), MODE_DEFAULT, &sound);
    if (result == OK)
      event.sound = sound;
    return result;
  }

  void StopInstance(HandleId id)
  {
    InstanceState *state = GetStudio().instances.Get(id);
    if (!state)
      return;
    // Taken before the fields are reset. A start that has not begun counts as active, while
    // stopping an already stopped instance queues no second STOPPED callback.
    const bool wasActive = state->state != PLAYBACK_STOPPED || state->startPending;
    state->startPending = false;
    if (!state->channel.IsNull())
      state->channel.Stop();
    state->channel = Channel();
    state->state = PLAYBACK_STOPPED;
    if (wasActive)
      QueueCallback(id, EVENT_CALLBACK_STOPPED);
  }

  void DestroyInstance(HandleId id)
  {
    StudioCore &studio = GetStudio();
    InstanceState *state = studio.instances.Get(id);
    if (!state)
      return;
    if (!state->channel.IsNull())
      state->channel.Stop();
    // Delivered directly and before the removal, while the handle still resolves inside the
    // callback.
    Deliver(id, EVENT_CALLBACK_DESTROYED);
    studio.instances.Remove(id);
  }

  // Finds a bus by path or by a non-zero id, otherwise creates it after its missing ancestors. The
  // recursion ends at "bus:/", which takes the low-level master group instead of a new one.
  HandleId EnsureBus(const Guid &id, const std::string &path)
  {
    StudioCore &studio = GetStudio();
    for (HandleId handle : studio.buses.Ids())
    {
      BusState *bus = studio.buses.Get(handle);
      if (bus->path == path || (!id.IsZero() && bus->id == id))
      {
        // A bus first met as an event's output learns its id from its own record.
        if (bus->id.IsZero())
          bus->id = id;
        return handle;
      }
    }
    BusState bus;
    bus.id = id;
    bus.path = path;
    if (path == "bus:/")
    {
      bus.master = true;
      studio.lowLevel.GetMasterChannelGroup(&bus.group);
    }
    else
    {
      // The parent is the bus one level up ("bus:/A" for "bus:/A/B").
      const size_t slash = path.find_last_of('/');
      // For "bus:/A/B" the last slash is at 6, giving "bus:/A"; for "bus:/A" it is at 4, giving
      // the master "bus:/".
      std::string parentPath = slash != std::string::npos && slash > 4 ? path.substr(0, slash) : "bus:/";
      if (parentPath == "bus:")
        parentPath = "bus:/";
      const HandleId parent = EnsureBus(Guid{}, parentPath);
      studio.lowLevel.CreateChannelGroup(path.c_str(), &bus.group);
      // CreateChannelGroup hangs a new group under the master, so it is moved below its real
      // parent here.
      if (BusState *parentBus = studio.buses.Get(parent))
        parentBus->group.AddGroup(bus.group);
    }
    return studio.buses.Add(bus);
  }

  // Counts queued callbacks plus pending starts, in bytes: 3 callbacks and 2 starts give 5 * 32 =
  // 160.
  int PendingCommands()
  {
    StudioCore &studio = GetStudio();
    int pending = static_cast<int>(studio.callbacks.size());
    for (HandleId id : studio.instances.Ids())
      if (studio.instances.Get(id)->startPending)
        ++pending;
    return pending * kCommandBytes;
  }

  int LiveHandles()
  {
    const StudioCore &studio = GetStudio();
    return static_cast<int>(studio.banks.Count() + studio.events.Count() + studio.instances.Count() +
                            studio.buses.Count()) * kHandleBytes;
  }

  void UpdateStudio()
  {
    StudioCore &studio = GetStudio();
    studio.commandPeak = std::max(studio.commandPeak, PendingCommands());
    // Callbacks queued by calls since the last update, then the starts.
    while (!studio.callbacks.empty())
    {
      // Copied and popped before delivery, because the callback may queue more entries or clear
      // the queue by releasing the system.
      const PendingCallback pending = studio.callbacks.front();
      studio.callbacks.pop_front();
      Deliver(pending.instance, pending.type);
    }
    for (HandleId id : studio.instances.Ids())
      BeginStart(id);
  }
}
