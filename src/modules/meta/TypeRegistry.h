#pragma once

#include "modules/meta/Lifetime.h"
#include "modules/meta/TypeInfo.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Framework
{
  // The global map from registered (blank-stripped) names to records. It
  // holds pointers to the records, never copies; both live until exit.
  class TypeRegistry
  {
  public:
    using Map = std::unordered_map<std::string, TypeInfo *>;

    // Describes T: name and size, POD flag, the lifetime set the flag
    // chooses, the Lua metatable name; enters the record under its stripped
    // name (replacing an earlier entry of that name). Hooks, tweak type and
    // members are set afterwards on the returned record.
    // A pointer type always gets its real size, sizeof(T*).
    template <typename T>
    static TypeInfo *RegisterType(std::uint32_t size, const char *name, const char *metatableName, bool isPOD)
    {
      TypeInfo *record = GET_TYPE(T);
      if constexpr (std::is_pointer_v<T>)
        size = sizeof(T);
      record->SetNameAndSize(name, size);
      record->SetPOD(isPOD);
      if (isPOD)
        SetLifetime<RawLifetime<T>>(*record);
      else
        SetLifetime<OwnLifetime<T>>(*record);
      record->SetLuaMetaTable(metatableName);
      Enter(record);
      return record;
    }

    template <typename T>
    static TypeInfo *RegisterType(const char *name, const char *metatableName, bool isPOD)
    {
      return RegisterType<T>(static_cast<std::uint32_t>(sizeof(T)), name, metatableName, isPOD);
    }

    // Exactly the text given: not blank-stripped. Null when unknown.
    static TypeInfo *FindType(const char *name);
    static TypeInfo *FindType(const std::string &name);

    // Drops a name from the registry (the record itself stays valid); for
    // tools and tests that register types of their own for a while.
    static bool Unregister(const std::string &name);

    static const Map &Types();
    // Every registration so far, in the order made (a type registered again
    // appears again), so the registration order can be read back.
    static const std::vector<const TypeInfo *> &Registrations();
    // Makes sure the registry exists (records are created after it).
    static void Ensure();

  private:
    template <typename Set>
    static void SetLifetime(TypeInfo &record)
    {
      record.New = &Set::New;
      record.Copy = &Set::Copy;
      record.Delete = &Set::Delete;
      record.NewCopy = &Set::NewCopy;
      record.PlacementNew = &Set::PlacementNew;
      record.PlacementDelete = &Set::PlacementDelete;
      record.PlacementCopy = &Set::PlacementCopy;
    }

    static void Enter(TypeInfo *record);
    static Map &Registry();
  };
}
