/*
 * Edits and reads the mixing tree through handles: every call looks its group up in the shared
 * core and returns ERR_INVALID_HANDLE when the lookup fails. The tree is held as parent ids alone,
 * so child groups and member channels are found by scanning the core. DSPs are linked from both
 * sides, by the group's ordered list and by the group id in the DSP record, and both must change
 * together. Changes to volume, pause or tree shape end with ApplyAllChannels, since they can alter
 * channels far below the group.
 */
#include "platform/audio/AudioCore.h"

#include <algorithm>
#include <cmath>

namespace Platform::Audio
{
  using namespace Internal;

  Result ChannelGroup::SetVolume(float volume)
  {
    GroupState *state = FindGroup(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    // NaN passes the negative test below as false, so without this check it would be stored and
    // spoil every product down the tree.
    if (std::isnan(volume))
      return ERR_INVALID_PARAM;
    // Negative input counts as silence and there is no upper bound here: -0.5 is stored as 0, 1.5
    // stays 1.5.
    state->volume = volume < 0.0f ? 0.0f : volume;
    ApplyAllChannels();
    return OK;
  }

  Result ChannelGroup::GetVolume(float *volume) const
  {
    if (!volume)
      return ERR_INVALID_PARAM;
    GroupState *state = FindGroup(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *volume = state->volume;
    return OK;
  }

  Result ChannelGroup::SetPaused(bool paused)
  {
    GroupState *state = FindGroup(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    state->paused = paused;
    ApplyAllChannels();
    return OK;
  }

  Result ChannelGroup::GetPaused(bool *paused) const
  {
    if (!paused)
      return ERR_INVALID_PARAM;
    GroupState *state = FindGroup(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *paused = state->paused;
    return OK;
  }

  Result ChannelGroup::AddGroup(ChannelGroup child)
  {
    GroupState *state = FindGroup(m_id);
    GroupState *childState = FindGroup(child.m_id);
    if (!state || !childState)
      return ERR_INVALID_HANDLE;
    // Keeps loops out of the parent links. With B under A, putting A under B would make each the
    // other's parent, and a walk up the tree would have no end.
    if (childState->master || IsInTree(m_id, child.m_id))
      return ERR_INVALID_PARAM;
    // This one write is the whole move: the old parent holds no child list that would need
    // updating.
    childState->parent = m_id;
    ApplyAllChannels();
    return OK;
  }

  Result ChannelGroup::GetParentGroup(ChannelGroup *parent) const
  {
    if (!parent)
      return ERR_INVALID_PARAM;
    *parent = ChannelGroup();
    GroupState *state = FindGroup(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *parent = FromId(state->parent);
    return OK;
  }

  Result ChannelGroup::GetNumGroups(int *count) const
  {
    if (!count)
      return ERR_INVALID_PARAM;
    *count = 0;
    if (!FindGroup(m_id))
      return ERR_INVALID_HANDLE;
    Core &core = GetCore();
    // Compares direct parents, so grandchildren are not counted.
    for (HandleId id : core.groups.Ids())
      if (core.groups.Get(id)->parent == m_id)
        ++*count;
    return OK;
  }

  Result ChannelGroup::AddDSP(int index, Dsp dsp)
  {
    GroupState *state = FindGroup(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    DspState *dspState = FindDsp(dsp.GetId());
    if (!dspState)
      return ERR_INVALID_HANDLE;
    // An index equal to the size is allowed and appends: with two DSPs, 0, 1 and 2 are valid.
    if (index < 0 || index > static_cast<int>(state->dsps.size()))
      return ERR_INVALID_PARAM;
    // A DSP sits in one group at a time, so it leaves its old list first.
    if (GroupState *previous = FindGroup(dspState->group))
    {
      auto &list = previous->dsps;
      list.erase(std::remove(list.begin(), list.end(), dsp.GetId()), list.end());
      // When the old group is this one, the list has just shrunk. For [A, B] and AddDSP(2, A), the
      // list becomes [B], index 2 drops to 1 and the result is [B, A]; unclamped, the insert would
      // land past the end.
      index = std::min(index, static_cast<int>(state->dsps.size()));
    }
    state->dsps.insert(state->dsps.begin() + index, dsp.GetId());
    dspState->group = m_id;
    // Attaching switches the DSP on, even after an earlier SetActive(false).
    dspState->active = true;
    return OK;
  }

  Result ChannelGroup::GetNumDSPs(int *count) const
  {
    if (!count)
      return ERR_INVALID_PARAM;
    *count = 0;
    GroupState *state = FindGroup(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *count = static_cast<int>(state->dsps.size());
    return OK;
  }

  Result ChannelGroup::GetDSP(int index, Dsp *dsp) const
  {
    if (!dsp)
      return ERR_INVALID_PARAM;
    *dsp = Dsp();
    GroupState *state = FindGroup(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    if (index < 0 || index >= static_cast<int>(state->dsps.size()))
      return ERR_INVALID_PARAM;
    *dsp = Dsp::FromId(state->dsps[index]);
    return OK;
  }

  Result ChannelGroup::GetName(std::string *name) const
  {
    if (!name)
      return ERR_INVALID_PARAM;
    name->clear();
    GroupState *state = FindGroup(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    *name = state->name;
    return OK;
  }

  Result ChannelGroup::GetNumChannels(int *count) const
  {
    if (!count)
      return ERR_INVALID_PARAM;
    *count = 0;
    if (!FindGroup(m_id))
      return ERR_INVALID_HANDLE;
    Core &core = GetCore();
    for (int index = 0; index < core.maxChannels; ++index)
    {
      const ChannelState &channel = *core.channels[index];
      // A slot can be used and already finished; such a channel no longer counts as playing.
      if (channel.used && !channel.finished && channel.group == m_id)
        ++*count;
    }
    return OK;
  }

  Result ChannelGroup::Stop()
  {
    if (!FindGroup(m_id))
      return ERR_INVALID_HANDLE;
    StopGroupTree(m_id);
    return OK;
  }

  Result ChannelGroup::Release()
  {
    GroupState *state = FindGroup(m_id);
    if (!state)
      return ERR_INVALID_HANDLE;
    // The master is the top of the tree, so no parent could take over its channels and subgroups.
    if (state->master)
      return ERR_INVALID_PARAM;
    Core &core = GetCore();
    const HandleId parent = state->parent;
    for (HandleId id : core.groups.Ids())
      if (core.groups.Get(id)->parent == m_id)
        core.groups.Get(id)->parent = parent;
    for (int index = 0; index < core.maxChannels; ++index)
    {
      ChannelState &channel = *core.channels[index];
      // Finished channels move too, unlike in GetNumChannels, so no used slot keeps the id of a
      // removed group.
      if (channel.used && channel.group == m_id)
        channel.group = parent;
    }
    // DSPs outlive their group: they become detached and inactive until added to another. This has
    // to come before Remove, because the list belongs to the group's record.
    for (HandleId dsp : state->dsps)
      if (DspState *dspState = core.dsps.Get(dsp))
      {
        dspState->group = HandleId{};
        dspState->active = false;
      }
    core.groups.Remove(m_id);
    AddMemory(-static_cast<long long>(sizeof(GroupState)));
    // The group's volume and pause no longer apply to the moved channels. A channel at 0.8 in a
    // group at 0.5 under a master at 1 goes from 0.4 to 0.8.
    ApplyAllChannels();
    return OK;
  }
}
