#pragma once

#include "platform/audio/AudioTypes.h"

#include <string>

namespace Platform::Audio::Studio
{
  // A loaded bank file. Its buses stay defined for the life of the system.
  class Bank
  {
  public:
    Bank() = default;

    bool IsNull() const { return m_id.IsNull(); }
    bool IsValid() const;
    bool operator==(const Bank &other) const { return m_id == other.m_id; }

    // Decodes the audio of every event of the bank; the first failure is
    // reported, the other events still load.
    Result LoadSampleData();
    Result UnloadSampleData();
    // Stops and frees the bank's instances, events and strings.
    Result Unload();
    Result GetEventCount(int *count) const;
    Result GetStringCount(int *count) const;
    Result GetPath(std::string *path) const;

    HandleId GetId() const { return m_id; }
    static Bank FromId(HandleId id)
    {
      Bank bank;
      bank.m_id = id;
      return bank;
    }

  private:
    HandleId m_id;
  };
}
