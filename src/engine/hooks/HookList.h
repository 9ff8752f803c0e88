#pragma once

#include "engine/memory/HandleManager.h"
#include "modules/functionbinding/Function.h"
#include "modules/meta/Handle.h"

#include <cstdint>
#include <map>

namespace Framework
{
  // The functions connected to one event name, keyed by the connecting
  // component's Handle. Keys order by the whole 32-bit value, so handlers run
  // by generation first and index second. Each handle is resolved at every
  // call through the owner's handle table; an entry whose component is gone
  // is skipped and kept.
  class HookList
  {
  public:
    struct Hook
    {
      Function m_function;
      Handle m_owner;
      bool m_connected = true;
    };

    explicit HookList(const HandleManager *handles) : m_handles(handles) {}
    HookList(const HookList &) = delete;
    HookList &operator=(const HookList &) = delete;

    void SetHandleManager(const HandleManager *handles) { m_handles = handles; }

    // One entry per owner: connecting again replaces the function.
    void Connect(Handle owner, const Function &function)
    {
      Hook &hook = m_entries[owner.Value()];
      hook.m_function = function;
      hook.m_owner = owner;
      hook.m_connected = true;
    }

    // During a call the entry is only marked and erased once the outermost
    // walk is over, so a handler may disconnect itself or a neighbour without
    // invalidating the walk.
    void Disconnect(Handle owner)
    {
      auto found = m_entries.find(owner.Value());
      if (found == m_entries.end())
        return;
      if (m_walking > 0)
      {
        found->second.m_connected = false;
        m_pendingErase = true;
      }
      else
      {
        m_entries.erase(found);
      }
    }

    bool IsConnected(Handle owner) const
    {
      auto found = m_entries.find(owner.Value());
      return found != m_entries.end() && found->second.m_connected;
    }

    std::size_t Size() const { return m_entries.size(); }

    // Runs every connected function, in ascending handle order, with the
    // resolved component as its context. The bound functions check the
    // arguments; a mismatch is reported and that handler is not run.
    template <typename... A>
    void Call(A &&...args)
    {
      if (m_entries.empty() || !m_handles)
        return;
      ++m_walking;
      for (auto &entry : m_entries)
      {
        Hook &hook = entry.second;
        if (!hook.m_connected)
          continue;
        void *component = m_handles->Get(hook.m_owner);
        if (!component)
          continue;
        hook.m_function.Context() = Variable(GET_TYPE(void *), component);
        if constexpr (sizeof...(A) == 0)
          hook.m_function.Call();
        else
          hook.m_function.Invoke(args...);
      }
      if (--m_walking == 0 && m_pendingErase)
        EraseDisconnected();
    }

  private:
    void EraseDisconnected()
    {
      for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it->second.m_connected ? std::next(it) : m_entries.erase(it);
      m_pendingErase = false;
    }

    const HandleManager *m_handles;
    std::map<std::uint32_t, Hook> m_entries;
    int m_walking = 0;
    bool m_pendingErase = false;
  };
}
