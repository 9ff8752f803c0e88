/*
 * Turns a weapon kind number or a type name into a new weapon object. A kind is first looked up as
 * a name in one table and that name goes to the type registry, so both ways in share the same
 * check and the same creation step. A failure returns null and leaves a warning in the log.
 */
#include "components/combat/weapons/WeaponTable.h"

#include "components/combat/weapons/Automatic.h"
#include "components/combat/weapons/Missile.h"
#include "components/combat/weapons/Pistol.h"
#include "components/combat/weapons/Shotgun.h"
#include "components/combat/weapons/WLaser.h"
#include "engine/debug/TraceLog.h"
#include "modules/meta/TypeRegistry.h"

namespace Framework
{
  namespace
  {
    // Indexed by kind, so kind 2 is "Shotgun". Each string is also the name CreateWeapon looks up
    // in the type registry, so it must match the registered one.
    const char *const s_names[WEAPON_KINDS] = {"Pistol", "Automatic", "Shotgun", "WLaser", "Missile"};
  }

  const char *WeaponTypeName(int kind) { return kind >= 0 && kind < WEAPON_KINDS ? s_names[kind] : nullptr; }

  bool IsWeaponType(const TypeInfo *type)
  {
    return type && (type == GET_TYPE(Pistol) || type == GET_TYPE(Automatic) || type == GET_TYPE(Shotgun) ||
                    type == GET_TYPE(WLaser) || type == GET_TYPE(Missile));
  }

  Weapon *CreateWeapon(const char *typeName)
  {
    const TypeInfo *type = typeName ? TypeRegistry::FindType(typeName) : nullptr;
    // Only the five weapon records are made and taken as weapons: any other
    // type's value would be called through as one.
    if (!IsWeaponType(type) || !type->New)
    {
      Trace(TRACE_WARNING, "No weapon type \"%s\"; the player keeps its weapon", typeName ? typeName : "(null)");
      return nullptr;
    }
    // New gives an untyped pointer. Casting it to its exact type first lets the compiler convert
    // to Weapon correctly wherever that base sits in the object.
    void *value = type->New();
    if (type == GET_TYPE(Pistol))
      return static_cast<Pistol *>(value);
    if (type == GET_TYPE(Automatic))
      return static_cast<Automatic *>(value);
    if (type == GET_TYPE(Shotgun))
      return static_cast<Shotgun *>(value);
    if (type == GET_TYPE(WLaser))
      return static_cast<WLaser *>(value);
    return static_cast<Missile *>(value);
  }

  Weapon *CreateWeapon(int kind)
  {
    const char *name = WeaponTypeName(kind);
    if (!name)
    {
      Trace(TRACE_WARNING, "Weapon kind %d is outside 0..4; the player keeps its weapon", kind);
      return nullptr;
    }
    return CreateWeapon(name);
  }
}
