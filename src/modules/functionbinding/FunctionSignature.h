#pragma once

#include "modules/meta/TypeOf.h"

#include <cstdint>

namespace Framework
{
  namespace Detail
  {
    template <typename... A>
    const TypeInfo *const *ArgumentTypes()
    {
      if constexpr (sizeof...(A) == 0)
        return nullptr;
      else
      {
        static const TypeInfo *const s_types[] = {GET_TYPE(A)...};
        return s_types;
      }
    }

    template <typename R>
    const TypeInfo *ReturnType()
    {
      if constexpr (std::is_void_v<R>)
        return nullptr;
      else
        return GET_TYPE(R);
    }
  }

  // A bound function's type described in records: result (null for none),
  // argument types in order, the class of a member function (null for a free
  // one) and the argument count.
  class FunctionSignature
  {
  public:
    FunctionSignature() = default;
    FunctionSignature(void (*)()) {}

    template <typename R, typename... A>
    FunctionSignature(R (*)(A...))
      : m_ret(Detail::ReturnType<R>()), m_args(Detail::ArgumentTypes<A...>()), m_argCount(sizeof...(A))
    {
    }

    template <typename R, typename K, typename... A>
    FunctionSignature(R (K::*)(A...))
      : m_ret(Detail::ReturnType<R>()), m_args(Detail::ArgumentTypes<A...>()), m_context(GET_TYPE(K)),
        m_argCount(sizeof...(A))
    {
    }

    template <typename R, typename K, typename... A>
    FunctionSignature(R (K::*)(A...) const)
      : m_ret(Detail::ReturnType<R>()), m_args(Detail::ArgumentTypes<A...>()), m_context(GET_TYPE(K)),
        m_argCount(sizeof...(A))
    {
    }

    FunctionSignature(const FunctionSignature &) = default;
    FunctionSignature &operator=(const FunctionSignature &) = default;

    std::uint32_t ArgCount() const { return m_argCount; }
    // No bounds test: callers pass i below the count.
    const TypeInfo *GetArg(std::uint32_t i) const { return m_args[i]; }
    const TypeInfo *GetRet() const { return m_ret; }
    const TypeInfo *GetContext() const { return m_context; }
    const TypeInfo *const *GetArgs() const { return m_args; }

  private:
    const TypeInfo *m_ret = nullptr;
    const TypeInfo *const *m_args = nullptr;
    const TypeInfo *m_context = nullptr;
    std::uint32_t m_argCount = 0;
  };
}
