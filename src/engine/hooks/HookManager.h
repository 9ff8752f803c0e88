#pragma once

#include "engine/debug/Assert.h"
#include "engine/hooks/Events.h"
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

    // Connects only a function taking exactly the event's arguments; any
    // other is reported and left out, so the event's senders never meet it.
    template <typename... A>
    bool Connect(const Event<A...> &event, Handle owner, const Function &function)
    {
      if (!TakesExactly<A...>(function))
      {
        AssertPrint("signature", "engine/hooks/HookManager", __LINE__, "Handler of %s takes other arguments",
                    event.m_name);
        return false;
      }
      Connect(std::string_view(event.m_name), owner, function);
      return true;
    }

    template <typename... A>
    void Disconnect(const Event<A...> &event, Handle owner)
    {
      Disconnect(std::string_view(event.m_name), owner);
    }

    // Sends the event with its own argument types, whatever the caller's
    // values are (a literal 1 for a float argument is sent as a float).
    template <typename... A, typename... V>
      requires(sizeof...(A) == sizeof...(V))
    void Call(const Event<A...> &event, V &&...values)
    {
      if (HookList *list = Find(event.m_name))
        CallAs<A...>(list, std::forward<V>(values)...);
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
    template <typename... A>
    static bool TakesExactly(const Function &function)
    {
      const FunctionSignature *signature = function.Signature();
      if (signature->ArgCount() != sizeof...(A))
        return false;
      std::uint32_t i = 0;
      return ((signature->GetArg(i++) == GET_TYPE(A)) && ...);
    }

    template <typename... A, typename... V>
    static void CallAs(HookList *list, V &&...values)
    {
      list->Call(static_cast<A>(std::forward<V>(values))...);
    }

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
