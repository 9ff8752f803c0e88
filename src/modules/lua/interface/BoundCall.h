#pragma once

#include "modules/functionbinding/Function.h"
#include "modules/lua/transfer/LuaTransfer.h"
#include "modules/meta/TypeInfo.h"
#include "modules/meta/Variable.h"

#include <lua5.2/lua.hpp>

#include <cstdint>
#include <new>
#include <type_traits>

namespace Framework
{
  namespace LuaInterface
  {
    void UserdataFromLua(lua_State *L, int index, Variable *out);

    // The dispatcher every bound engine function is called through from Lua.
    // It is one template: the general form reads the count and the thunk from
    // the Function at every call; a published function gets the same code
    // made for its own count and thunk, so the wrapper is called directly.
    // Both take the Function from the closure's first upvalue and behave
    // alike in every case, errors included.
    namespace BoundCall
    {
      // Storage for one argument or result on the dispatcher's frame.
      constexpr std::uint32_t kSlotSize = 64;
      constexpr std::uint32_t kMaxArgs = 10;
      struct alignas(16) Slot
      {
        unsigned char bytes[kSlotSize];
      };

      // The state of the innermost bound call running now.
      inline lua_State *g_callingState = nullptr;

      // Restores the outer call's state when a bound call returns.
      struct CallingScope
      {
        explicit CallingScope(lua_State *L) : m_outer(g_callingState) { g_callingState = L; }
        ~CallingScope() { g_callingState = m_outer; }
        CallingScope(const CallingScope &) = delete;
        CallingScope &operator=(const CallingScope &) = delete;
        lua_State *m_outer;
      };

      // What a dispatch answers when a reader's script raised: its entry
      // point raises the kept error once the call's objects are gone.
      constexpr int kReadFailed = -1;
      // Raises the error a reader kept, as a Lua error of the calling script.
      int RaiseReadError(lua_State *L);

      // The installed fallbacks, looked up once (bound calls run only after
      // start-up): every argument without a reader of its own goes to them.
      inline const TypeDefaults &g_defaults = TypeInfo::Defaults();

      // The reports, out of line: the messages live with the bridge's source.
      [[gnu::cold]] void ReportArgumentCount();
      [[gnu::cold]] void ReportTooManyArguments();
      [[gnu::cold]] void ReportTooLarge(const TypeInfo *type);
      [[gnu::cold]] void ReportInvalidSelf(const TypeInfo *context);
      // What the engine userdata reader does past its common case.
      void ReadUserdataSlow(const LuaUserdata *record, Variable &out);
      // The general form, for a Function whose signature is not the one its
      // closure was made for.
      int DispatchAny(lua_State *L, Function *fn);

      // Plain data is built and destroyed by doing nothing: the indirect
      // calls are skipped for it.
      inline void BuildSlot(const TypeInfo *type, void *slot)
      {
        if (!type->IsPOD() && type->PlacementNew)
          type->PlacementNew(slot);
      }

      inline void DestroySlot(const TypeInfo *type, void *slot)
      {
        if (!type->IsPOD() && type->PlacementDelete)
          type->PlacementDelete(slot);
      }

      // The engine userdata reader. Its common case, a plain record of the
      // expected type or of one sharing its metatable, is decided here on
      // the spot; every bound call reads its self and its object arguments
      // through it.
      inline void ReadUserdata(lua_State *L, int index, Variable &out)
      {
        const LuaUserdata *record = LuaTransfer::ToUserdata(L, index);
        if (record && record->m_kind == LuaUserdata::Plain) [[likely]]
        {
          const TypeInfo *stored = record->m_variable.GetTypeInfo();
          const TypeInfo *expected = out.GetTypeInfo();
          if (stored && expected &&
              (stored == expected ||
               (expected->GetMetatableName() && expected->GetMetatableName() == stored->GetMetatableName()))) [[likely]]
          {
            out = Variable(stored, record->m_variable.GetData());
            return;
          }
        }
        ReadUserdataSlow(record, out);
      }

      // The type's reader, or the installed default.
      inline FromLuaHook ReaderOf(const TypeInfo *type)
      {
        FromLuaHook hook = type->GetFromLuaHook();
        return hook ? hook : g_defaults.m_fromLua;
      }

      // Whether the reader turns a userdata into an address (an object, a
      // component or a space found again by its handle). Such a reader runs
      // no script; every other one may.
      inline bool ResolvesAddress(FromLuaHook hook)
      {
        return hook == &UserdataFromLua || hook == &LuaTransfer::ObjectFromLua || hook == &LuaTransfer::SpaceFromLua;
      }

      // The reader called directly, as TypeInfo::FromLua would, without its
      // two hops. The engine userdata reader and a number read by the float
      // reader are done on the spot; anything else (a value that is no number
      // among them) goes to the reader itself, which reports it.
      inline void ReadWith(FromLuaHook hook, lua_State *L, int index, Variable &out)
      {
        if (hook == &UserdataFromLua)
        {
          ReadUserdata(L, index, out);
          return;
        }
        if (hook == &LuaTransfer::FloatFromLua)
        {
          int isNumber = 0;
          lua_Number value = lua_tonumberx(L, index, &isNumber);
          if (isNumber)
          {
            *static_cast<float *>(out.GetData()) = static_cast<float>(value);
            return;
          }
        }
        if (hook)
          hook(L, index, &out);
      }

      inline void ReadArgument(lua_State *L, int index, Variable &out)
      {
        ReadWith(ReaderOf(out.GetTypeInfo()), L, index, out);
      }

      // Whether the reader may run a script: any but the address readers and
      // those of plain numbers, flags and texts, which read raw values.
      inline bool MayRunScript(FromLuaHook hook)
      {
        return !ResolvesAddress(hook) && hook != &LuaTransfer::FloatFromLua && hook != &LuaTransfer::IntFromLua &&
               hook != &LuaTransfer::BoolFromLua && hook != &LuaTransfer::StringFromLua &&
               hook != &LuaTransfer::CStringFromLua;
      }

      // Argument at the stack index; past the given arguments a reader sees
      // nil: 0, false or "".
      inline void ReadArgumentAt(FromLuaHook hook, lua_State *L, int index, int top, Variable &arg)
      {
        if (index > top) [[unlikely]]
        {
          lua_pushnil(L);
          ReadWith(hook, L, -1, arg);
          lua_pop(L, 1);
        }
        else
          ReadWith(hook, L, index, arg);
      }

      // No thunk known when the closure was made.
      struct AnyThunk
      {
      };

      // The whole bound call, for a signature of Fixed arguments (its loops
      // unrolled) or, with Fixed < 0, of any count. Direct, unless AnyThunk,
      // is the wrapper the closure was made for: called by name it is inlined.
      template <int Fixed, typename Direct>
      int DispatchValuesFirst(lua_State *L, Function *fn);

      // ValuesFirst is the order for a call one of whose readers may run a
      // script; the common call takes the other, out of that order's way.
      template <int Fixed, typename Direct, bool ValuesFirst = false>
      [[gnu::always_inline]] inline int Dispatch(lua_State *L, Function *fn)
      {
        const FunctionSignature &sig = *fn->Signature();
        const int top = lua_gettop(L);
        LuaTransfer::ClearReadError();
        const std::uint32_t count = Fixed >= 0 ? static_cast<std::uint32_t>(Fixed) : sig.ArgCount();
        const TypeInfo *context = sig.GetContext();
        // A method's self sits below its arguments.
        const int first = context ? 2 : 1;
        const int given = top - (first - 1);
        if (given != static_cast<int>(count)) [[unlikely]]
        {
          int fewest = static_cast<int>(count - fn->OptionalCount());
          if (!(given <= static_cast<int>(count) && given >= fewest))
            ReportArgumentCount();
        }

        if (count > kMaxArgs) [[unlikely]]
        {
          ReportTooManyArguments();
          return 0;
        }
        const TypeInfo *ret = sig.GetRet();
        const TypeInfo *const *types = sig.GetArgs();
        // Every value must fit its slot before anything is read; the same look
        // at the records tells whether any slot needs building at all.
        bool plain = true;
        for (std::uint32_t i = 0; i < count; ++i)
        {
          const TypeInfo *type = types[i];
          if (type->Size() > kSlotSize) [[unlikely]]
          {
            ReportTooLarge(type);
            return 0;
          }
          plain = plain && type->IsPOD();
        }
        if constexpr (!ValuesFirst)
        {
          Function::ReadOrder order = fn->GetReadOrder();
          if (order == Function::ReadOrder::Unknown) [[unlikely]]
          {
            order = Function::ReadOrder::Plain;
            for (std::uint32_t i = 0; i < count; ++i)
              if (MayRunScript(ReaderOf(types[i])))
                order = Function::ReadOrder::Scripted;
            fn->SetReadOrder(order);
          }
          if (order == Function::ReadOrder::Scripted) [[unlikely]]
            return DispatchValuesFirst<Fixed, Direct>(L, fn);
        }
        if (ret)
        {
          if (ret->Size() > kSlotSize) [[unlikely]]
          {
            ReportTooLarge(ret);
            return 0;
          }
          plain = plain && ret->IsPOD();
        }

        Slot resultSlot;
        Slot argSlots[Fixed >= 0 ? (Fixed > 0 ? Fixed : 1) : kMaxArgs];
        Variable result;
        // Only the Variables in use are built: clearing a whole array of them on
        // every call cost as much as the rest of the dispatch.
        alignas(Variable) unsigned char argStore[sizeof(argSlots) / sizeof(Slot) * sizeof(Variable)];
        Variable *args = reinterpret_cast<Variable *>(argStore);
        if (ret)
        {
          result = Variable(ret, resultSlot.bytes);
          if (!plain)
            BuildSlot(ret, resultSlot.bytes);
        }

        // Reading a value can run any script (a table's __index behind a
        // vector): it may grow the pools and move every object. So when any
        // reader may run one, the values are read first and the addresses
        // last, the self and the object arguments resolved from their handles
        // only when no script can run before the call. Building a slot has no
        // effect a reader could see.
        // A reader whose script raised ends the call: nothing more is read
        // and nothing called, so the engine is left as it was.
        std::uint32_t late = 0;
        bool callable = true;
        bool failed = false;
        for (std::uint32_t i = 0; i < count; ++i)
        {
          Variable &arg = *new (&args[i]) Variable(types[i], argSlots[i].bytes);
          if (!plain)
            BuildSlot(types[i], argSlots[i].bytes);
          FromLuaHook hook = ReaderOf(types[i]);
          if (ValuesFirst && ResolvesAddress(hook))
            late |= 1u << i;
          else if (!failed)
          {
            ReadArgumentAt(hook, L, first + static_cast<int>(i), top, arg);
            if (!arg.GetData()) [[unlikely]]
              callable = false;
            if (ValuesFirst && LuaTransfer::ReadFailed()) [[unlikely]]
              failed = true;
          }
        }
        // The object a method runs on is the call's own: it is handed to the
        // thunk directly and never stored in the shared Function, which a
        // nested call of the same method would overwrite.
        void *object = fn->Context().GetData();
        if (context && !failed)
        {
          Variable self(context, nullptr);
          ReadArgument(L, 1, self);
          if (!self.IsValid()) [[unlikely]]
          {
            ReportInvalidSelf(context);
            callable = false;
          }
          object = self.GetData();
        }
        if (ValuesFirst && late && !failed)
          for (std::uint32_t i = 0; i < count; ++i)
            if (late & (1u << i))
            {
              ReadArgumentAt(ReaderOf(types[i]), L, first + static_cast<int>(i), top, args[i]);
              if (!args[i].GetData()) [[unlikely]]
                callable = false;
            }
        if (callable && !failed)
        {
          CallThunk thunk = fn->Thunk();
          if constexpr (!std::is_same_v<Direct, AnyThunk>)
          {
            if (thunk == &Direct::Call) [[likely]]
              Direct::Call(ret ? &result : nullptr, object, args, count);
            else if (thunk)
              thunk(ret ? &result : nullptr, object, args, count);
          }
          else if (thunk)
            thunk(ret ? &result : nullptr, object, args, count);
          // A function that reads a value itself (engine.SetVariable) ends
          // the same way when that read's script raised.
          if (LuaTransfer::ReadFailed()) [[unlikely]]
            failed = true;
        }
        // A reader may re-type a Variable (a userdata of a related class, a
        // refused one): the slots are destroyed as the types they were built as.
        if (!plain)
          for (std::uint32_t i = 0; i < count; ++i)
            DestroySlot(types[i], argSlots[i].bytes);
        if (failed) [[unlikely]]
        {
          if (ret && !plain)
            DestroySlot(ret, resultSlot.bytes);
          return kReadFailed;
        }
        if (ret)
        {
          if (callable && result.GetData())
            result.ToLua(L);
          else
            lua_pushnil(L);
          if (!plain)
            DestroySlot(ret, resultSlot.bytes);
        }
        else if (!callable)
        {
          // The nil just pushed is the answer.
          lua_pushnil(L);
          return 1;
        }
        // Lua takes the topmost value; a function that emptied the stack gives nil.
        if (lua_gettop(L) == 0) [[unlikely]]
          lua_pushnil(L);
        return 1;
      }

      template <int Fixed, typename Direct>
      [[gnu::noinline]] int DispatchValuesFirst(lua_State *L, Function *fn)
      {
        return Dispatch<Fixed, Direct, true>(L, fn);
      }

      template <typename T>
      struct ArgumentCount;
      template <typename R, typename... A>
      struct ArgumentCount<R (*)(A...)>
      {
        static constexpr int value = sizeof...(A);
      };
      template <typename R, typename K, typename... A>
      struct ArgumentCount<R (K::*)(A...)>
      {
        static constexpr int value = sizeof...(A);
      };
      template <typename R, typename K, typename... A>
      struct ArgumentCount<R (K::*)(A...) const>
      {
        static constexpr int value = sizeof...(A);
      };

      // The Function of a published F, one for the program: Lua keeps its
      // address, so it outlives every state.
      template <auto F>
      Function &Published()
      {
        static Function s_function = Framework::BindFunction<F>();
        return s_function;
      }

      // The dispatch of a published F: its Function, count and thunk are
      // known here, so the dispatch is made for them (the closure's upvalue
      // names the same Function, for whoever reads it). A Function given
      // another signature since takes the general form.
      template <auto F>
      int DispatchPublished(lua_State *L)
      {
        CallingScope scope(L);
        Function *fn = &Published<F>();
        constexpr int count = ArgumentCount<decltype(F)>::value;
        if (fn->Signature()->ArgCount() != static_cast<std::uint32_t>(count) ||
            static_cast<std::uint32_t>(count) > kMaxArgs)
          return DispatchAny(L, fn);
        return Dispatch<count, Detail::Wrapper<F>>(L, fn);
      }

      // The closure function of a published F. A failed read is raised here,
      // after the dispatch's frame and its scope are gone.
      template <auto F>
      int CallPublished(lua_State *L)
      {
        const int results = DispatchPublished<F>(L);
        if (results == kReadFailed) [[unlikely]]
          return RaiseReadError(L);
        return results;
      }
    }
  }
}
