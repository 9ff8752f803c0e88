#pragma once

#include "modules/meta/TypeOf.h"

#include <type_traits>

struct lua_State;

namespace Framework
{
  class File;
  namespace AntTweak
  {
    class TBar;
  }

  // A typed reference: a data pointer and the record that says what it points
  // at. For a pointer type (registered with a star, and const char*) the data
  // pointer is the pointer value itself; for every other type it is the
  // address of the value. A Variable never owns what it refers to.
  class Variable
  {
  public:
    Variable() = default;
    Variable(const TypeInfo *type, void *data) : m_data(data), m_type(type) {}

    // The address of any non-pointer value.
    template <typename T>
      requires(!std::is_pointer_v<T> && !std::is_array_v<T> && !std::is_same_v<std::remove_cv_t<T>, Variable>)
    Variable(T &value)
      : m_data(const_cast<void *>(static_cast<const volatile void *>(&value))), m_type(GET_TYPE(T))
    {
    }

    // A pointer value carried as itself, typed as the pointer type.
    template <typename T>
    Variable(T *pointer)
      : m_data(const_cast<void *>(static_cast<const volatile void *>(pointer))), m_type(GET_TYPE(T *))
    {
    }

    // Text: the characters themselves.
    Variable(const char *text) : m_data(const_cast<char *>(text)), m_type(GET_TYPE(const char *)) {}

    Variable(const Variable &) = default;
    Variable &operator=(const Variable &) = default;

    void *GetData() const { return m_data; }
    const TypeInfo *GetTypeInfo() const { return m_type; }
    void SetData(void *data) { m_data = data; }
    void SetTypeInfo(const TypeInfo *type) { m_type = type; }

    template <typename T>
    T &GetValue() const
    {
      return *static_cast<T *>(m_data);
    }

    bool IsValid() const { return m_data != nullptr && m_type != nullptr; }

    // Lifetime of a value the caller placed in its own storage.
    void PlacementNew() const;
    void PlacementDelete() const;

    void Serialize(File *file) const;
    void Deserialize(File *file) const;
    void ToLua(lua_State *L) const;
    void FromLua(lua_State *L, int index);
    void Tweak(AntTweak::TBar *bar, const char *name, const char *group) const;

    // Variables compare by type only: readers check the type before writing.
    bool operator==(const Variable &other) const { return m_type == other.m_type; }
    bool operator!=(const Variable &other) const { return m_type != other.m_type; }

  private:
    void *m_data = nullptr;
    const TypeInfo *m_type = nullptr;
  };
}
