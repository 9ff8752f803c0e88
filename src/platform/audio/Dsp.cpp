/*
 * Reads and changes DSP records in the shared core, looked up by handle on every call. The bypass
 * and active flags are just stored; setting them starts no work in the mixer. ChannelGroup::AddDSP
 * makes the link to a group, and Release takes it apart from this side.
 */
#include "platform/audio/AudioCore.h"

#include <algorithm>

namespace Platform::Audio
{
  using namespace Internal;

  Result Dsp::GetType(int *type) const
  {
    if (!type)
      return ERR_INVALID_PARAM;
    DspState *state = FindDsp(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *type = state->type;
    return OK;
  }

  Result Dsp::SetBypass(bool bypass)
  {
    DspState *state = FindDsp(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    state->bypass = bypass;
    return OK;
  }

  Result Dsp::GetBypass(bool *bypass) const
  {
    if (!bypass)
      return ERR_INVALID_PARAM;
    DspState *state = FindDsp(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *bypass = state->bypass;
    return OK;
  }

  // Leaves the attachment alone; a later AddDSP sets the flag to true again.
  Result Dsp::SetActive(bool active)
  {
    DspState *state = FindDsp(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    state->active = active;
    return OK;
  }

  Result Dsp::GetActive(bool *active) const
  {
    if (!active)
      return ERR_INVALID_PARAM;
    DspState *state = FindDsp(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *active = state->active;
    return OK;
  }

  Result Dsp::Release()
  {
    DspState *state = FindDsp(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    // The id must leave the group's list before the record goes, or GetNumDSPs would still count
    // it and GetDSP would hand out a stale handle.
    if (GroupState *group = FindGroup(state->group))
      group->dsps.erase(std::remove(group->dsps.begin(), group->dsps.end(), m_id), group->dsps.end());
    GetCore().dsps.Remove(m_id);
    AddMemory(-static_cast<long long>(sizeof(DspState)));
    return OK;
  }
}
