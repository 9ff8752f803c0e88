#pragma once

#include "platform/audio/AudioTypes.h"
#include "platform/audio/EventDescription.h"
#include "platform/audio/EventInstance.h"
#include "platform/audio/StudioBank.h"
#include "platform/audio/StudioBus.h"
#include "platform/audio/System.h"

#include <string>

namespace Platform::Audio::Studio
{
  // The version callers are built against; Create refuses any other.
  constexpr unsigned int STUDIO_VERSION = 0x00010600;
  constexpr unsigned int STUDIO_INIT_NORMAL = 0x0;
  constexpr unsigned int LOAD_BANK_NORMAL = 0x0;

  // Banks, events and buses over the low-level system, which it creates and
  // owns. Paths ("event:/...", "bus:/...") are found through the strings of
  // the loaded banks; ids in their braced text form always work.
  class System
  {
  public:
    System() = default;

    static Result Create(System *system, unsigned int headerVersion = STUDIO_VERSION);

    bool IsNull() const { return m_generation == 0; }
    bool IsValid() const;

    Result Initialize(int maxChannels, unsigned int studioFlags, unsigned int flags, void *extraDriverData = nullptr);
    // Releases every bank and instance and the low-level system.
    Result Release();
    // Starts what was started, delivers event and channel callbacks, and frees
    // released instances that have stopped.
    Result Update();

    Result GetLowLevelSystem(Audio::System *system) const;
    Result LoadBankFile(const char *path, unsigned int flags, Bank *bank);
    Result GetEvent(const char *pathOrId, EventDescription *description) const;
    Result GetEventById(const Guid &id, EventDescription *description) const;
    Result GetBus(const char *pathOrId, Bus *bus) const;
    Result LookupId(const char *path, Guid *id) const;
    Result LookupPath(const Guid &id, std::string *path) const;
    Result GetBankCount(int *count) const;
    Result GetCpuUsage(CpuUsage *usage) const;
    Result GetBufferUsage(BufferUsage *usage) const;
    // Why the last LoadBankFile failed ("" after a success).
    Result GetLastLoadError(std::string *text) const;

    uint32_t GetGeneration() const { return m_generation; }

  private:
    uint32_t m_generation = 0;
  };
}
