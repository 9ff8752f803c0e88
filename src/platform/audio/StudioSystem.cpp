/*
 * Runs the Studio system's life cycle, its per-frame update, bank loading and the lookups by path
 * or id. Create makes the low-level system, Initialize opens it, and Release tears both down; a
 * System object carries just a generation number that is checked against the shared core. Loading
 * a bank fills the event, bus and string tables that the lookups then read. Update drives the
 * starts, the low-level mixer, the ends and the final freeing of instances, in that order.
 */
#include "platform/audio/BankFile.h"
#include "platform/audio/StudioCore.h"

#include <filesystem>

namespace Platform::Audio::Studio
{
  using namespace Internal;

  namespace
  {
    // Empties the tables directly instead of through DestroyInstance, so no DESTROYED callback is
    // delivered. The created and initialized flags are left to Release.
    void ForgetEverything()
    {
      StudioCore &studio = GetStudio();
      for (HandleId id : studio.instances.Ids())
        studio.instances.Remove(id);
      for (HandleId id : studio.events.Ids())
        studio.events.Remove(id);
      for (HandleId id : studio.buses.Ids())
        studio.buses.Remove(id);
      for (HandleId id : studio.banks.Ids())
        studio.banks.Remove(id);
      studio.pathToId.clear();
      studio.callbacks.clear();
      studio.lastLoadError.clear();
      studio.commandPeak = 0;
      studio.handlePeak = 0;
      studio.usage = CpuUsage{};
    }
  }

  Result System::Create(System *system, unsigned int headerVersion)
  {
    if (!system)
      return ERR_INVALID_PARAM;
    *system = System();
    if (headerVersion != STUDIO_VERSION)
      return ERR_HEADER_MISMATCH;
    StudioCore &studio = GetStudio();
    if (studio.created)
      return ERR_ALREADY_CREATED;
    Audio::System lowLevel;
    // Nothing in the core has changed yet, so a failure here leaves Create free to be called
    // again.
    const Result result = Audio::System::Create(&lowLevel);
    if (result != OK)
      return result;
    studio.created = true;
    studio.initialized = false;
    studio.lowLevel = lowLevel;
    ++studio.generation;
    // A generation of 0 marks a null System, so the wrap from 0xFFFFFFFF steps on to 1.
    if (studio.generation == 0)
      ++studio.generation;
    system->m_generation = studio.generation;
    return OK;
  }

  // A handle from before a Release fails on the created flag, and after the next Create on the
  // generation.
  bool System::IsValid() const
  {
    const StudioCore &studio = GetStudio();
    return m_generation != 0 && studio.created && studio.generation == m_generation;
  }

  Result System::Initialize(int maxChannels, unsigned int, unsigned int flags, void *extraDriverData)
  {
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    StudioCore &studio = GetStudio();
    if (studio.initialized)
      return ERR_INITIALIZED;
    // The low level must be up before the master bus is made, since GetMasterChannelGroup refuses
    // to work earlier. If Init fails, initialized stays false and Initialize may be tried again.
    const Result result = studio.lowLevel.Init(maxChannels, flags, extraDriverData);
    if (result != OK)
      return result;
    studio.initialized = true;
    studio.lastUpdate = std::chrono::steady_clock::now();
    // Lets GetBus find "bus:/" before a bank is loaded. Its id stays zero until a bank's record
    // supplies one.
    EnsureBus(Guid{}, "bus:/");
    return OK;
  }

  Result System::Release()
  {
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    StudioCore &studio = GetStudio();
    // The Studio records go first, as they hold channels, sounds and groups of the low-level
    // system released next.
    ForgetEverything();
    studio.lowLevel.Release();
    studio.lowLevel = Audio::System();
    studio.initialized = false;
    studio.created = false;
    return OK;
  }

  // Runs queued callbacks and pending starts, then the low-level update, then looks for channels
  // that have ended. Their STOPPED callbacks go out in the same call, before released instances
  // are destroyed.
  Result System::Update()
  {
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!StudioReady())
      return ERR_UNINITIALIZED;
    StudioCore &studio = GetStudio();
    const auto begin = std::chrono::steady_clock::now();
    UpdateStudio();
    const auto studioEnd = std::chrono::steady_clock::now();
    const Result result = studio.lowLevel.Update();
    const auto lowLevelEnd = std::chrono::steady_clock::now();
    if (!StudioReady())
      return result;  // a callback released the system
    for (HandleId id : studio.instances.Ids())
    {
      InstanceState *state = studio.instances.Get(id);
      if (state->state == PLAYBACK_PLAYING)
      {
        bool playing = false;
        // An error counts as the end too, because a channel whose voice has been given up no
        // longer answers.
        if (state->channel.IsPlaying(&playing) != OK || !playing)
        {
          state->channel = Channel();
          state->state = PLAYBACK_STOPPED;
          QueueCallback(id, EVENT_CALLBACK_STOPPED);
        }
      }
    }
    // Stopped callbacks of this update, then the released instances that have stopped.
    while (!studio.callbacks.empty())
    {
      // Popped before the call, so a callback that releases the system leaves an empty queue and
      // the loop ends cleanly. The instance is looked up by handle since an earlier callback may
      // have destroyed it.
      const PendingCallback pending = studio.callbacks.front();
      studio.callbacks.pop_front();
      InstanceState *state = studio.instances.Get(pending.instance);
      if (state && state->callback && (state->mask & pending.type))
        state->callback(pending.type, EventInstance::FromId(pending.instance), nullptr);
    }
    for (HandleId id : studio.instances.Ids())
    {
      InstanceState *state = studio.instances.Get(id);
      // The null check covers an instance removed by the DESTROYED callback of an earlier one. A
      // pending start keeps a released instance alive until it has begun and ended.
      if (state && state->releaseRequested && state->state == PLAYBACK_STOPPED && !state->startPending)
        DestroyInstance(id);
    }
    const auto end = std::chrono::steady_clock::now();
    const double interval = std::chrono::duration<double>(end - studio.lastUpdate).count();
    if (interval > 0.0)
    {
      // Leaves out the time spent in the low-level update, which measures itself. With 0.4 ms
      // spent over an interval of 16 ms the result is 2.5 percent.
      const double spent = std::chrono::duration<double>((studioEnd - begin) + (end - lowLevelEnd)).count();
      studio.usage.studioUsage = static_cast<float>(spent / interval * 100.0);
    }
    studio.lastUpdate = end;
    // Sampled once per update, after released instances are gone; GetBufferUsage also compares the
    // live count with it.
    studio.handlePeak = std::max(studio.handlePeak, LiveHandles());
    return result;
  }

  // Needs Create but not Initialize, so a caller can choose the output on the low-level system
  // before the device is opened.
  Result System::GetLowLevelSystem(Audio::System *system) const
  {
    if (!system)
      return ERR_INVALID_PARAM;
    *system = Audio::System();
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    *system = GetStudio().lowLevel;
    return OK;
  }

  // Makes its checks before touching a table, so a refused bank leaves the loaded ones as they
  // were. The events' sounds are not loaded here; LoadEventSound does that separately.
  Result System::LoadBankFile(const char *path, unsigned int, Bank *bank)
  {
    if (!bank)
      return ERR_INVALID_PARAM;
    *bank = Bank();
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!StudioReady())
      return ERR_UNINITIALIZED;
    if (!path || !*path)
      return ERR_INVALID_PARAM;
    StudioCore &studio = GetStudio();
    studio.lastLoadError.clear();
    // Paths are compared as written. The same file under another spelling gets past this test and
    // is caught by its event ids below.
    for (HandleId id : studio.banks.Ids())
      if (studio.banks.Get(id)->path == path)
      {
        studio.lastLoadError = std::string(path) + ": already loaded";
        return ERR_BANK_ALREADY_LOADED;
      }
    BankContents contents;
    std::string error;
    const Result result = ReadBankFile(path, &contents, &error);
    if (result != OK)
    {
      studio.lastLoadError = std::string(path) + ": " + error;
      return result;
    }
    for (const BankEvent &event : contents.events)
      if (!FindEventById(event.id).IsNull())
      {
        studio.lastLoadError = std::string(path) + ": event " + FormatGuid(event.id) + " is already loaded";
        return ERR_BANK_ALREADY_LOADED;
      }

    // Added empty because the events need the bank's handle; the slot is filled in once they
    // exist.
    const HandleId bankId = studio.banks.Add(BankState{});
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // Bus records come before the events, so a bus gets its id here and the events then find it by
    // path. A bus named by an event alone is created with a zero id.
    for (const BankBus &bus : contents.buses)
      EnsureBus(bus.id, bus.path);
    std::vector<HandleId> events;
    for (const BankEvent &record : contents.events)
    {
      EventState event;
      event.id = record.id;
      event.path = record.path;
      // Sound files are relative to the bank: "audio/main.bank" with "hit.wav" gives
      // "audio/hit.wav". An absolute path in the record replaces the folder.
      event.file = (folder / record.file).generic_string();
      event.loop = record.loop;
      event.volume = record.volume;
      event.parameterCount = record.parameterCount;
      event.bus = EnsureBus(Guid{}, record.bus);
      event.bank = bankId;
      events.push_back(studio.events.Add(std::move(event)));
    }
    std::vector<std::string> strings;
    for (const BankString &string : contents.strings)
    {
      // A path named by several banks resolves to the id of the bank loaded last.
      studio.pathToId[string.path] = string.id;
      strings.push_back(string.path);
    }
    BankState *state = studio.banks.Get(bankId);
    state->path = path;
    state->events = std::move(events);
    state->strings = std::move(strings);
    *bank = Bank::FromId(bankId);
    return OK;
  }

  Result System::GetEvent(const char *pathOrId, EventDescription *description) const
  {
    if (!description)
      return ERR_INVALID_PARAM;
    *description = EventDescription();
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!StudioReady())
      return ERR_UNINITIALIZED;
    Guid id;
    // A null, malformed or unknown name ends here as ERR_EVENT_NOTFOUND.
    if (!ResolveId(pathOrId, &id))
      return ERR_EVENT_NOTFOUND;
    return GetEventById(id, description);
  }

  Result System::GetEventById(const Guid &id, EventDescription *description) const
  {
    if (!description)
      return ERR_INVALID_PARAM;
    *description = EventDescription();
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!StudioReady())
      return ERR_UNINITIALIZED;
    const HandleId handle = FindEventById(id);
    if (handle.IsNull())
      return ERR_EVENT_NOTFOUND;
    *description = EventDescription::FromId(handle);
    return OK;
  }

  // Compares the path with the buses themselves rather than with the loaded strings, so a bus that
  // no string names is still found.
  Result System::GetBus(const char *pathOrId, Bus *bus) const
  {
    if (!bus)
      return ERR_INVALID_PARAM;
    *bus = Bus();
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!StudioReady())
      return ERR_UNINITIALIZED;
    if (!pathOrId)
      return ERR_INVALID_PARAM;
    StudioCore &studio = GetStudio();
    Guid id;
    const bool byId = pathOrId[0] == '{';
    if (byId && !ParseGuid(pathOrId, &id))
      return ERR_EVENT_NOTFOUND;
    for (HandleId handle : studio.buses.Ids())
    {
      const BusState *state = studio.buses.Get(handle);
      // Buses without a record share the zero id, so a zero id must match none of them.
      if (byId ? (!id.IsZero() && state->id == id) : state->path == pathOrId)
      {
        *bus = Bus::FromId(handle);
        return OK;
      }
    }
    return ERR_EVENT_NOTFOUND;
  }

  // Takes paths alone; a braced id is not parsed here and is searched for as a path.
  Result System::LookupId(const char *path, Guid *id) const
  {
    if (!id)
      return ERR_INVALID_PARAM;
    *id = Guid{};
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!StudioReady())
      return ERR_UNINITIALIZED;
    if (!path)
      return ERR_INVALID_PARAM;
    const StudioCore &studio = GetStudio();
    auto found = studio.pathToId.find(path);
    if (found == studio.pathToId.end())
      return ERR_EVENT_NOTFOUND;
    *id = found->second;
    return OK;
  }

  Result System::LookupPath(const Guid &id, std::string *path) const
  {
    if (!path)
      return ERR_INVALID_PARAM;
    path->clear();
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!StudioReady())
      return ERR_UNINITIALIZED;
    // Searches the map by value, in path order. If several paths share an id, the alphabetically
    // first one is returned.
    for (const auto &[text, guid] : GetStudio().pathToId)
      if (guid == id)
      {
        *path = text;
        return OK;
      }
    return ERR_EVENT_NOTFOUND;
  }

  // Works before Initialize as well, and then reports 0.
  Result System::GetBankCount(int *count) const
  {
    if (!count)
      return ERR_INVALID_PARAM;
    *count = 0;
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    *count = static_cast<int>(GetStudio().banks.Count());
    return OK;
  }

  Result System::GetCpuUsage(CpuUsage *usage) const
  {
    if (!usage)
      return ERR_INVALID_PARAM;
    *usage = CpuUsage{};
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!StudioReady())
      return ERR_UNINITIALIZED;
    const StudioCore &studio = GetStudio();
    // Overwrites the whole structure, so the Studio share must be written after it.
    studio.lowLevel.GetCpuUsage(usage);
    usage->studioUsage = studio.usage.studioUsage;
    return OK;
  }

  Result System::GetBufferUsage(BufferUsage *usage) const
  {
    if (!usage)
      return ERR_INVALID_PARAM;
    *usage = BufferUsage{};
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    if (!StudioReady())
      return ERR_UNINITIALIZED;
    const StudioCore &studio = GetStudio();
    usage->studioCommandQueue.currentUsage = PendingCommands();
    // Pending starts raise the current figure without passing through QueueCallback, so the stored
    // peak can lag behind it.
    usage->studioCommandQueue.peakUsage = std::max(studio.commandPeak, usage->studioCommandQueue.currentUsage);
    usage->studioCommandQueue.capacity = kCommandCapacity;
    usage->studioHandle.currentUsage = LiveHandles();
    usage->studioHandle.peakUsage = std::max(studio.handlePeak, usage->studioHandle.currentUsage);
    usage->studioHandle.capacity = kHandleCapacity;
    return OK;
  }

  Result System::GetLastLoadError(std::string *text) const
  {
    if (!text)
      return ERR_INVALID_PARAM;
    text->clear();
    if (!IsValid())
      return ERR_INVALID_HANDLE;
    *text = GetStudio().lastLoadError;
    return OK;
  }
}
