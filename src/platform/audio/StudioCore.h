/*
 * Declares the tables and flags shared by the Studio sources, all held in one StudioCore. Records
 * refer to each other by HandleId rather than by pointer: an instance names its event, and an
 * event names its bus and bank. A link is therefore looked up at each use and may turn out to be
 * gone.
 */
#pragma once

// Internal state of the Studio layer; included only by src/platform/audio/.

#include "platform/audio/AudioCore.h"
#include "platform/audio/StudioSystem.h"

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace Platform::Audio::Studio::Internal
{
  using Audio::Internal::SlotTable;

  struct BankState
  {
    std::string path;
    std::vector<HandleId> events;
    std::vector<std::string> strings;  // the paths this bank named
    bool sampleDataLoaded = false;
  };

  struct EventState
  {
    Guid id;
    std::string path;
    std::string file;  // resolved against the bank's folder
    bool loop = false;
    float volume = 1.0f;
    int parameterCount = 0;
    HandleId bus;
    HandleId bank;
    // Null until LoadEventSound succeeds; starting an instance without it fails with
    // ERR_NOT_LOADED.
    Sound sound;
  };

  struct InstanceState
  {
    HandleId description;
    float volume = 1.0f;
    float pitch = 1.0f;
    std::vector<float> parameters;
    EventCallback callback = nullptr;
    EventCallbackType mask = 0;
    void *userData = nullptr;
    PlaybackState state = PLAYBACK_STOPPED;
    // Set while a start waits for the next update, which clears it in BeginStart.
    bool startPending = false;
    // The update destroys the instance once it is stopped and has no start pending.
    bool releaseRequested = false;
    Channel channel;
  };

  struct BusState
  {
    // Zero while the bus is known by path alone; EnsureBus fills it in from the bus's own record.
    Guid id;
    std::string path;
    ChannelGroup group;
    bool master = false;
    bool locked = false;
  };

  struct PendingCallback
  {
    HandleId instance;
    EventCallbackType type;
  };

  struct StudioCore
  {
    bool created = false;
    bool initialized = false;
    // Matched against the number in a System handle; 0 is reserved for the null handle.
    uint32_t generation = 0;
    Audio::System lowLevel;
    SlotTable<BankState> banks;
    SlotTable<EventState> events;
    SlotTable<InstanceState> instances;
    SlotTable<BusState> buses;
    std::map<std::string, Guid> pathToId;
    std::deque<PendingCallback> callbacks;
    std::string lastLoadError;
    CpuUsage usage;
    int commandPeak = 0;
    int handlePeak = 0;
    std::chrono::steady_clock::time_point lastUpdate{};
  };

  constexpr int kCommandBytes = 32;
  // Reported by GetBufferUsage as the capacity: 32768 / 32 makes 1024 commands.
  constexpr int kCommandCapacity = 32768;
  constexpr int kHandleBytes = 32;
  constexpr int kHandleCapacity = 65536;

  StudioCore &GetStudio();
  bool StudioReady();

  BankState *FindBank(HandleId id);
  EventState *FindEvent(HandleId id);
  InstanceState *FindInstance(HandleId id);
  BusState *FindBus(HandleId id);

  HandleId FindEventById(const Guid &id);
  HandleId FindBusById(const Guid &id);
  // "{guid}" text, or a path known from the loaded strings.
  bool ResolveId(const char *pathOrId, Guid *id);

  void QueueCallback(HandleId instance, EventCallbackType type);
  Result LoadEventSound(EventState &event);
  void StopInstance(HandleId id);
  void DestroyInstance(HandleId id);
  // Bus for a path: an existing one, or a new child group of its parent bus.
  HandleId EnsureBus(const Guid &id, const std::string &path);

  void UpdateStudio();
  int PendingCommands();
  int LiveHandles();
}
