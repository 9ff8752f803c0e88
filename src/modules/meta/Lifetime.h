#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace Framework
{
  // The seven per-type lifetime operations a TypeInfo carries, on untyped
  // pointers. Storage from New and NewCopy comes from malloc and is released
  // only by Delete (free); a type's own operator new/delete are never used.
  // Destruction through a base class with a virtual destructor destroys the
  // most-derived object.

  // Plain data: only the size matters; construction and destruction do nothing.
  template <typename T>
  struct RawLifetime
  {
    static void *New() { return std::malloc(sizeof(T)); }
    static void *Copy(void *dest, const void *src)
    {
      std::memcpy(dest, src, sizeof(T));
      return dest;
    }
    static void Delete(void *value) { std::free(value); }
    static void NewCopy(void **out, const void *src)
    {
      void *block = std::malloc(sizeof(T));
      if (block)
        std::memcpy(block, src, sizeof(T));
      *out = block;
    }
    static void *PlacementNew(void *where) { return where; }
    static void PlacementDelete(void *) {}
    static void PlacementCopy(void *dest, const void *src)
    {
      if (dest)
        std::memcpy(dest, src, sizeof(T));
    }
  };

  // Everything else: T's default constructor (value-initialised, so numbers
  // and enumerations start at 0), copy constructor, copy assignment and
  // destructor. An operation the type lacks (an abstract class cannot be
  // made) constructs nothing: New then returns null.
  template <typename T>
  struct OwnLifetime
  {
    static void *New()
    {
      if constexpr (std::is_default_constructible_v<T>)
      {
        void *block = std::malloc(sizeof(T));
        if (block)
          ::new (block) T();
        return block;
      }
      return nullptr;
    }
    static void *Copy(void *dest, const void *src)
    {
      if constexpr (std::is_copy_assignable_v<T>)
        *static_cast<T *>(dest) = *static_cast<const T *>(src);
      return dest;
    }
    static void Delete(void *value)
    {
      if (!value)
        return;
      static_cast<T *>(value)->~T();
      std::free(value);
    }
    static void NewCopy(void **out, const void *src)
    {
      void *block = nullptr;
      if constexpr (std::is_copy_constructible_v<T>)
      {
        block = std::malloc(sizeof(T));
        if (block)
          ::new (block) T(*static_cast<const T *>(src));
      }
      *out = block;
    }
    static void *PlacementNew(void *where)
    {
      if constexpr (std::is_default_constructible_v<T>)
        if (where)
          ::new (where) T();
      return where;
    }
    static void PlacementDelete(void *where)
    {
      if (where)
        static_cast<T *>(where)->~T();
    }
    static void PlacementCopy(void *dest, const void *src)
    {
      if constexpr (std::is_copy_constructible_v<T>)
        if (dest)
          ::new (dest) T(*static_cast<const T *>(src));
    }
  };

}
