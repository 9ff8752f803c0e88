#pragma once

#include "platform/audio/AudioTypes.h"

namespace Platform::Audio
{
  // A processing unit attached to a channel group. The mixer offers no effect
  // of the middleware's kind, so a DSP is kept as a record (its kind, bypass
  // and active flags, the group it is attached to) and passes the sound through.
  class Dsp
  {
  public:
    Dsp() = default;

    bool IsNull() const { return m_id.IsNull(); }
    bool operator==(const Dsp &other) const { return m_id == other.m_id; }

    Result GetType(int *type) const;
    Result SetBypass(bool bypass);
    Result GetBypass(bool *bypass) const;
    Result SetActive(bool active);
    Result GetActive(bool *active) const;
    // Detached from its group first.
    Result Release();

    HandleId GetId() const { return m_id; }
    static Dsp FromId(HandleId id)
    {
      Dsp dsp;
      dsp.m_id = id;
      return dsp;
    }

  private:
    HandleId m_id;
  };
}
