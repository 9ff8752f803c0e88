#pragma once

#include "engine/hooks/HookList.h"

#include <boost/unordered_map.hpp>

#include <memory>
#include <string>
#include <functional>
#include <string_view>

namespace Framework
{
  // The named-event table of a space or an object: event name (exact,
  // case-sensitive) to the list of functions connected to it. The owner gives
  // it the handle table its connected components live in (a space its own, an
  // object its space's); lists made before the table is set follow it.
  class HookManager
  {
  public:
    explicit HookManager(const HandleManager *handles = nullptr) : m_handles(handles) {}
    HookManager(const HookManager &) = delete;
    HookManager &operator=(const HookManager &) = delete;

    void SetHandleManager(const HandleManager *handles)
    {
      m_handles = handles;
      for (auto &list : m_lists)
        list.second->SetHandleManager(handles);
    }
    const HandleManager *GetHandleManager() const { return m_handles; }

    // The list of the name, made empty if the name has none.
    HookList *AddHook(std::string_view name)
    {
      if (HookList *list = Find(name))
        return list;
      auto made = m_lists.emplace(std::string(name), std::make_unique<HookList>(m_handles));
      return made.first->second.get();
    }

    void Connect(std::string_view name, Handle owner, const Function &function)
    {
      AddHook(name)->Connect(owner, function);
    }

    // An emptied list stays in the table.
    void Disconnect(std::string_view name, Handle owner)
    {
      if (HookList *list = Find(name))
        list->Disconnect(owner);
    }

    // Calls every function connected to the name; an unknown name does nothing.
    template <typename... A>
    void Call(std::string_view name, A &&...args)
    {
      if (HookList *list = Find(name))
        list->Call(std::forward<A>(args)...);
    }

    HookList *Find(std::string_view name) const
    {
      auto found = m_lists.find(name, NameHash(), NameEqual());
      return found == m_lists.end() ? nullptr : found->second.get();
    }

    std::size_t Count() const { return m_lists.size(); }

  private:
    // One hash for keys and views, so a call looks its name up without
    // building a string. The standard string hash hashes words at a time,
    // several times faster than combining character by character, and a name
    // is looked up at every call.
    struct NameHash
    {
      std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    struct NameEqual
    {
      bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    };

    const HandleManager *m_handles;
    boost::unordered_map<std::string, std::unique_ptr<HookList>, NameHash, NameEqual> m_lists;
  };
}
