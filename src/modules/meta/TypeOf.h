#pragma once

#include <memory>
#include <type_traits>

namespace Framework
{
  class TypeInfo;

  namespace Detail
  {
    // Records are created and destroyed out of line, so this header (and the
    // Variable and Function headers that name types) need no complete TypeInfo.
    TypeInfo *CreateTypeRecord();
    struct TypeRecordDeleter
    {
      void operator()(TypeInfo *record) const;
    };
  }

  // One record per C++ type, built empty on first use. Creating it first makes
  // sure the type registry exists, so the registry outlives every record.
  template <typename T>
  struct TypeAccessor
  {
    static TypeInfo *Get()
    {
      static const std::unique_ptr<TypeInfo, Detail::TypeRecordDeleter> s_record(Detail::CreateTypeRecord());
      return s_record.get();
    }
  };

  // The record a value of T is described by: references and top-level const
  // are the same type ("const Vec3&" is Vec3; "const char*" stays itself).
  template <typename T>
  using ReflectedType = std::remove_cvref_t<T>;
}

// The address of T's record, without any lookup.
#define GET_TYPE(...) (::Framework::TypeAccessor<::Framework::ReflectedType<__VA_ARGS__>>::Get())
