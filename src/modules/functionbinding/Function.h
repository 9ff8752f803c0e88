#pragma once

#include "engine/debug/Assert.h"
#include "modules/functionbinding/FunctionSignature.h"
#include "modules/meta/Variable.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Framework
{
  // The call thunk of a bound function: result Variable (or null), the
  // context's data pointer, the argument Variables and their count.
  using CallThunk = void (*)(Variable *result, void *context, Variable *args, std::uint32_t argCount);

  // A callable the engine invokes without knowing its compiled type: a free
  // or member function with its signature in records, the object a member
  // function runs on (the context) and the thunk that unpacks Variables into
  // the real call. Bind one with BindFunction<&Function>().
  class Function
  {
  public:
    Function() = default;
    Function(void (*)(), CallThunk thunk) : m_thunk(thunk) {}
    Function(const FunctionSignature &signature, CallThunk thunk) : m_sig(signature), m_thunk(thunk) {}

    // A copy starts without a context: the context belongs to whoever calls.
    Function(const Function &other) : m_sig(other.m_sig), m_thunk(other.m_thunk), m_optional(other.m_optional) {}
    // Assignment keeps the target's own context.
    Function &operator=(const Function &other)
    {
      m_sig = other.m_sig;
      m_thunk = other.m_thunk;
      m_optional = other.m_optional;
      m_readOrder = ReadOrder::Unknown;
      return *this;
    }

    // How many trailing arguments a script may leave out: they read as nil
    // (0, false or "") without a report, as a default argument would.
    void SetOptionalCount(std::uint32_t count) { m_optional = count < m_sig.ArgCount() ? count : m_sig.ArgCount(); }
    std::uint32_t OptionalCount() const { return m_optional; }

    // Kept for the Lua dispatcher, which works it out at the first call:
    // whether reading some argument from Lua may run a script. The readers
    // are installed before any call and stay, and the signature is fixed
    // until Clear or an assignment, which forget it.
    enum class ReadOrder : std::uint8_t
    {
      Unknown,
      Plain,
      Scripted,
    };
    ReadOrder GetReadOrder() const { return m_readOrder; }
    void SetReadOrder(ReadOrder order) const { m_readOrder = order; }

    void Clear()
    {
      m_thunk = nullptr;
      m_sig = FunctionSignature();
      m_context = Variable();
      m_optional = 0;
      m_readOrder = ReadOrder::Unknown;
    }

    Variable &Context() { return m_context; }
    const Variable &Context() const { return m_context; }
    const FunctionSignature *Signature() const { return &m_sig; }
    bool IsMethod() const { return m_sig.GetContext() != nullptr; }
    bool IsBound() const { return m_thunk != nullptr; }
    CallThunk Thunk() const { return m_thunk; }

    void Call(Variable *result, Variable *args, std::uint32_t argCount) const
    {
      if (m_thunk)
        m_thunk(result, m_context.GetData(), args, argCount);
    }

    void Call() const
    {
      if (m_thunk)
        m_thunk(nullptr, m_context.GetData(), nullptr, 0);
    }

    // Calls with plain values and no result, checking the count and every
    // argument's type first; a mismatch is reported and the call is not made,
    // since the thunk would read the values as the wrong types.
    template <typename... A>
      requires(sizeof...(A) > 0)
    void Invoke(A &&...values) const
    {
      Variable args[] = {Variable(values)...};
      CallChecked(args, sizeof...(A));
    }

    // The same checks on arguments already wrapped as Variables (a hook list
    // wraps a call's arguments once for all its handlers). Returns whether
    // the call was made.
    bool CallChecked(Variable *args, std::uint32_t argCount) const
    {
      if (m_sig.ArgCount() != argCount)
      {
        ReportWrongOverload(argCount);
        return false;
      }
      for (std::uint32_t i = 0; i < argCount; ++i)
      {
        if (m_sig.GetArg(i) != args[i].GetTypeInfo())
        {
          ReportArgumentType(i);
          return false;
        }
      }
      if (!m_thunk)
        return false;
      m_thunk(nullptr, m_context.GetData(), args, argCount);
      return true;
    }

    FunctionSignature m_sig;

  private:
    static void ReportWrongOverload(std::uint32_t arity);
    static void ReportArgumentType(std::uint32_t index);

    Variable m_context;
    CallThunk m_thunk = nullptr;
    std::uint32_t m_optional = 0;
    mutable ReadOrder m_readOrder = ReadOrder::Unknown;
  };

  namespace Detail
  {
    void ReportWrapperCount(std::uint32_t expected);
    void ReportNullContext();

    // Pointers (const char* text included) and references take the data
    // pointer itself; every other argument is a copy of the value it addresses.
    template <typename A>
    decltype(auto) Unpack(const Variable &arg)
    {
      using Plain = std::remove_reference_t<A>;
      if constexpr (std::is_pointer_v<A>)
        return static_cast<A>(arg.GetData());
      else if constexpr (std::is_reference_v<A>)
        return static_cast<A>(*static_cast<Plain *>(arg.GetData()));
      else
        return static_cast<const A &>(*static_cast<const A *>(arg.GetData()));
    }

    // A pointer result re-points the result Variable; any other result is
    // assigned to the storage the result addresses (a bool writes one byte).
    template <typename R>
    void Deliver(Variable *result, R &&value)
    {
      using Plain = std::remove_cvref_t<R>;
      if (!result)
        return;
      if constexpr (std::is_pointer_v<Plain>)
        result->SetData(const_cast<void *>(static_cast<const volatile void *>(value)));
      else if (result->GetData())
        *static_cast<Plain *>(result->GetData()) = std::forward<R>(value);
    }

    template <auto F>
    struct Wrapper;

    template <typename R, typename... A, R (*F)(A...)>
    struct Wrapper<F>
    {
      static void Call(Variable *result, void *, Variable *args, std::uint32_t argCount)
      {
        if (argCount != sizeof...(A))
        {
          ReportWrapperCount(sizeof...(A));
          return;
        }
        Run(result, args, std::index_sequence_for<A...>());
      }

      template <std::size_t... I>
      static void Run([[maybe_unused]] Variable *result, [[maybe_unused]] Variable *args, std::index_sequence<I...>)
      {
        if constexpr (std::is_void_v<R>)
          F(Unpack<A>(args[I])...);
        else
          Deliver(result, F(Unpack<A>(args[I])...));
      }
    };

    template <typename R, typename K, typename... A>
    struct MethodCall
    {
      template <auto F>
      static void Call(Variable *result, void *context, Variable *args, std::uint32_t argCount)
      {
        if (argCount != sizeof...(A))
        {
          ReportWrapperCount(sizeof...(A));
          return;
        }
        if (!context)
        {
          ReportNullContext();
          return;
        }
        Run<F>(result, static_cast<K *>(context), args, std::index_sequence_for<A...>());
      }

      template <auto F, std::size_t... I>
      static void Run([[maybe_unused]] Variable *result, K *object, [[maybe_unused]] Variable *args,
                      std::index_sequence<I...>)
      {
        if constexpr (std::is_void_v<R>)
          (object->*F)(Unpack<A>(args[I])...);
        else
          Deliver(result, (object->*F)(Unpack<A>(args[I])...));
      }
    };

    template <typename R, typename K, typename... A, R (K::*F)(A...)>
    struct Wrapper<F>
    {
      static void Call(Variable *result, void *context, Variable *args, std::uint32_t argCount)
      {
        MethodCall<R, K, A...>::template Call<F>(result, context, args, argCount);
      }
    };

    template <typename R, typename K, typename... A, R (K::*F)(A...) const>
    struct Wrapper<F>
    {
      static void Call(Variable *result, void *context, Variable *args, std::uint32_t argCount)
      {
        MethodCall<R, const K, A...>::template Call<F>(result, context, args, argCount);
      }
    };
  }

  // The wrapper of one bound function: BindFunction<&Free>() or
  // BindFunction<&Class::Method>(); a member function's context is set by the
  // caller before each call.
  template <auto F>
  constexpr CallThunk ThunkOf()
  {
    return &Detail::Wrapper<F>::Call;
  }

  template <auto F>
  Function BindFunction()
  {
    return Function(FunctionSignature(F), ThunkOf<F>());
  }
}
