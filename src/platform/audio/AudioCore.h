#pragma once

// Internal state of the audio layer, shared by its translation units. Nothing
// outside src/platform/audio/ includes this header.

#include "platform/audio/Channel.h"
#include "platform/audio/ChannelGroup.h"
#include "platform/audio/Dsp.h"
#include "platform/audio/MasterBus.h"
#include "platform/audio/Sound.h"
#include "platform/audio/System.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Audio::Internal
{
  // Objects live in slots that are reused; every reuse bumps the slot's
  // generation, so handles to the former occupant stop matching. A deque keeps
  // the addresses of existing entries stable while new ones are added.
  template <class T>
  class SlotTable
  {
  public:
    HandleId Add(T value)
    {
      uint32_t slot;
      if (!m_free.empty())
      {
        slot = m_free.back();
        m_free.pop_back();
      }
      else
      {
        slot = static_cast<uint32_t>(m_entries.size());
        m_entries.emplace_back();
      }
      Entry &entry = m_entries[slot];
      entry.value = std::move(value);
      entry.used = true;
      return HandleId{slot, entry.generation};
    }

    T *Get(HandleId id)
    {
      if (id.slot >= m_entries.size())
        return nullptr;
      Entry &entry = m_entries[id.slot];
      if (!entry.used || entry.generation != id.generation)
        return nullptr;
      return &entry.value;
    }

    void Remove(HandleId id)
    {
      if (!Get(id))
        return;
      Entry &entry = m_entries[id.slot];
      entry.used = false;
      entry.value = T{};
      ++entry.generation;
      m_free.push_back(id.slot);
    }

    // Live ids, taken before a loop that may add or remove entries.
    std::vector<HandleId> Ids() const
    {
      std::vector<HandleId> ids;
      for (uint32_t slot = 0; slot < m_entries.size(); ++slot)
        if (m_entries[slot].used)
          ids.push_back(HandleId{slot, m_entries[slot].generation});
      return ids;
    }

    size_t Count() const { return m_entries.size() - m_free.size(); }

  private:
    struct Entry
    {
      T value{};
      uint32_t generation = 1;
      bool used = false;
    };
    std::deque<Entry> m_entries;
    std::vector<uint32_t> m_free;
  };

  struct GroupState
  {
    std::string name;
    float volume = 1.0f;
    bool paused = false;
    bool master = false;
    HandleId parent;
    std::vector<HandleId> dsps;
  };

  struct SoundState
  {
    Mix_Chunk *chunk = nullptr;
    Mix_Music *music = nullptr;
    bool stream = false;
    Mode mode = MODE_DEFAULT;
    std::string path;
    size_t bytes = 0;
    unsigned int lengthMs = 0;
    void *userData = nullptr;
  };

  struct DspState
  {
    int type = 0;
    bool bypass = false;
    bool active = false;
    HandleId group;
  };

  struct ChannelState
  {
    bool used = false;
    uint32_t generation = 1;
    HandleId sound;
    HandleId group;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool paused = false;
    bool loop = false;
    void *userData = nullptr;
    ChannelCallback callback = nullptr;
    bool started = false;       // handed to the mixer
    bool finished = false;      // ended or stopped; the end callback is still to come
    bool stopAfterPass = false; // a started stream whose loop was turned off
    Mix_Chunk *pitched = nullptr;  // resampled copy the mixer plays, owned here
    unsigned int passBytes = 0;    // bytes of one pass of what the mixer plays
    std::atomic<unsigned long long> bytesMixed{0};  // counted on the mixer's thread
    std::atomic<float> busGain{1.0f};  // its effective volume, read on the mixer's thread
    MasterBus::Cursor busCursor;       // the mixer's thread only
    double lastMusicPosition = 0.0;
  };

  struct Core
  {
    bool created = false;
    bool initialized = false;
    uint32_t generation = 0;  // of the open system; 0 means none
    int maxChannels = 0;
    OutputType output = OUTPUT_AUTODETECT;
    bool silentDriver = false;
    bool sdlAudio = false;
    int frequency = 0;
    Uint16 format = 0;
    int deviceChannels = 0;
    HandleId master;
    SlotTable<GroupState> groups;
    SlotTable<SoundState> sounds;
    SlotTable<DspState> dsps;
    std::vector<std::unique_ptr<ChannelState>> channels;
    int musicChannel = -1;  // the channel on the mixer's one music voice
    MasterBus bus;          // where the sample channels meet (the mixer's thread)
    long long memoryCurrent = 0;
    long long memoryPeak = 0;
    std::chrono::steady_clock::time_point lastUpdate{};
    CpuUsage usage;
  };

  Core &GetCore();

  bool SystemReady();
  void AddMemory(long long bytes);

  ChannelState *FindChannel(HandleId id);
  GroupState *FindGroup(HandleId id);
  SoundState *FindSound(HandleId id);
  DspState *FindDsp(HandleId id);

  float EffectiveVolume(const ChannelState &state);
  bool EffectivePaused(const ChannelState &state);
  // Pushes a channel's effective volume and pause state to the mixer.
  void ApplyChannel(int index);
  void ApplyAllChannels();
  // Ends a channel now (its end callback is delivered by the next update).
  void FinishChannel(int index);
  void StopGroupTree(HandleId group);
  bool IsInTree(HandleId group, HandleId ancestor);

  // Per-update work of the low-level system.
  void PollMixer();
  void DeliverEnds();
  void StartPending();

  bool OpenDevice(bool silent);
  void CloseDevice();
  void ReleaseEverything();
}
