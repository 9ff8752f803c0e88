#pragma once

#include "engine/memory/HandleManager.h"
#include "modules/functionbinding/Function.h"
#include "modules/meta/Handle.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Framework
{
  // The functions connected to one event name, keyed by the connecting
  // component's Handle. Entries are ordered by the whole 32-bit value, so
  // handlers run by generation first and index second. Each handle is
  // resolved at every call through the owner's handle table; an entry whose
  // component is gone is skipped and kept.
  //
  // The entries are one sorted array, walked in order at every call (many
  // times per frame); connections change rarely. While a call is running the
  // array keeps its shape: a disconnect only marks its entry, and a new
  // connection waits beside the array; both are applied when the outermost
  // call ends. So handlers may connect and disconnect, themselves included.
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
      if (Hook *hook = Find(owner))
      {
        hook->m_function = function;
        hook->m_connected = true;
        return;
      }
      Hook hook;
      hook.m_function = function;
      hook.m_owner = owner;
      if (m_walking > 0)
        m_waiting.push_back(hook);
      else
        m_entries.insert(std::upper_bound(m_entries.begin(), m_entries.end(), owner, OwnerBefore()), hook);
    }

    void Disconnect(Handle owner)
    {
      auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(),
                                  [owner](const Hook &hook) { return hook.m_owner == owner; });
      if (waiting != m_waiting.end())
        m_waiting.erase(waiting);
      auto found = Position(owner);
      if (found == m_entries.end())
        return;
      if (m_walking > 0)
      {
        found->m_connected = false;
        m_pendingErase = true;
      }
      else
      {
        m_entries.erase(found);
      }
    }

    bool IsConnected(Handle owner) const
    {
      const Hook *hook = const_cast<HookList *>(this)->Find(owner);
      return hook && hook->m_connected;
    }

    // Entries kept, stale ones included.
    std::size_t Size() const { return m_entries.size() + m_waiting.size(); }

    // Runs every connected function in ascending handle order with the
    // resolved component as its context. The bound functions check the
    // arguments; a handler bound with other arguments is reported and not run.
    template <typename... A>
    void Call(A &&...args)
    {
      if (m_entries.empty() || !m_handles)
        return;
      // The arguments are wrapped once; every handler gets the same Variables.
      Variable wrapped[sizeof...(A) + 1] = {Variable(args)...};
      const TypeInfo *contextType = GET_TYPE(void *);
      ++m_walking;
      const std::size_t count = m_entries.size();
      for (std::size_t i = 0; i < count; ++i)
      {
        Hook &hook = m_entries[i];
        if (!hook.m_connected)
          continue;
        void *component = m_handles->Get(hook.m_owner);
        if (!component)
          continue;
        hook.m_function.Context() = Variable(contextType, component);
        if constexpr (sizeof...(A) == 0)
          hook.m_function.Call();
        else
          hook.m_function.CallChecked(wrapped, sizeof...(A));
      }
      if (--m_walking == 0)
        ApplyChanges();
    }

  private:
    struct OwnerBefore
    {
      bool operator()(Handle owner, const Hook &hook) const { return owner < hook.m_owner; }
      bool operator()(const Hook &hook, Handle owner) const { return hook.m_owner < owner; }
    };

    std::vector<Hook>::iterator Position(Handle owner)
    {
      auto found = std::lower_bound(m_entries.begin(), m_entries.end(), owner, OwnerBefore());
      return found != m_entries.end() && found->m_owner == owner ? found : m_entries.end();
    }

    Hook *Find(Handle owner)
    {
      auto found = Position(owner);
      if (found != m_entries.end())
        return &*found;
      for (Hook &hook : m_waiting)
        if (hook.m_owner == owner)
          return &hook;
      return nullptr;
    }

    void ApplyChanges()
    {
      if (m_pendingErase)
      {
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [](const Hook &hook) { return !hook.m_connected; }),
                        m_entries.end());
        m_pendingErase = false;
      }
      for (const Hook &hook : m_waiting)
        m_entries.insert(std::upper_bound(m_entries.begin(), m_entries.end(), hook.m_owner, OwnerBefore()), hook);
      m_waiting.clear();
    }

    const HandleManager *m_handles;
    std::vector<Hook> m_entries;
    std::vector<Hook> m_waiting;
    int m_walking = 0;
    bool m_pendingErase = false;
  };
}
