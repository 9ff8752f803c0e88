#pragma once

#include "engine/memory/HandleManager.h"
#include "modules/functionbinding/Function.h"
#include "modules/meta/Handle.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace Framework
{
  // The functions connected to one event name, keyed by the connecting
  // component's Handle. Entries are ordered by the whole 32-bit value, so
  // handlers run by generation first and index second. Each handle is
  // resolved at every call through the owner's handle table; an entry whose
  // component is gone is skipped and kept.
  //
  // The entries are one sorted array of stable records, walked in order at
  // every call (many times per frame); connections change rarely. A walk
  // keeps its place as an index that a connection made under it moves along,
  // so an entry connected during a call runs in that call when it sorts
  // after the entry being invoked (a component made during "LogicUpdate"
  // starts in that frame), and from the next call otherwise. A disconnect
  // during a call only marks its entry; marked entries go when the outermost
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
      auto hook = std::make_unique<Hook>();
      hook->m_function = function;
      hook->m_owner = owner;
      auto place = std::upper_bound(m_entries.begin(), m_entries.end(), owner, OwnerBefore());
      const std::size_t index = static_cast<std::size_t>(place - m_entries.begin());
      m_entries.insert(place, std::move(hook));
      // A walk standing at or past the new place has passed it.
      for (std::size_t &cursor : m_cursors)
        if (index <= cursor)
          ++cursor;
    }

    void Disconnect(Handle owner)
    {
      auto found = Position(owner);
      if (found == m_entries.end())
        return;
      if (!m_cursors.empty())
      {
        (*found)->m_connected = false;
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
    std::size_t Size() const { return m_entries.size(); }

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
      // Nested calls of this list each keep their own place.
      const std::size_t depth = m_cursors.size();
      m_cursors.push_back(0);
      for (; m_cursors[depth] < m_entries.size(); ++m_cursors[depth])
      {
        // Records stay where they are when the array grows under a handler.
        Hook &hook = *m_entries[m_cursors[depth]];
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
      m_cursors.pop_back();
      if (m_cursors.empty() && m_pendingErase)
        EraseDisconnected();
    }

  private:
    struct OwnerBefore
    {
      bool operator()(Handle owner, const std::unique_ptr<Hook> &hook) const { return owner < hook->m_owner; }
      bool operator()(const std::unique_ptr<Hook> &hook, Handle owner) const { return hook->m_owner < owner; }
    };

    std::vector<std::unique_ptr<Hook>>::iterator Position(Handle owner)
    {
      auto found = std::lower_bound(m_entries.begin(), m_entries.end(), owner, OwnerBefore());
      return found != m_entries.end() && (*found)->m_owner == owner ? found : m_entries.end();
    }

    Hook *Find(Handle owner)
    {
      auto found = Position(owner);
      return found != m_entries.end() ? found->get() : nullptr;
    }

    void EraseDisconnected()
    {
      m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                     [](const std::unique_ptr<Hook> &hook) { return !hook->m_connected; }),
                      m_entries.end());
      m_pendingErase = false;
    }

    const HandleManager *m_handles;
    std::vector<std::unique_ptr<Hook>> m_entries;
    // The place of every walk of this list now running, outermost first.
    std::vector<std::size_t> m_cursors;
    bool m_pendingErase = false;
  };
}
