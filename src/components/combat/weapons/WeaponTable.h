#pragma once

namespace Framework
{
  class TypeInfo;
  class Weapon;

  // The weapon kinds of EWeapons (0 Pistol .. 4 Missile) and their type names.
  constexpr int WEAPON_KINDS = 5;

  // The type name of the kind; null outside 0..4.
  const char *WeaponTypeName(int kind);
  // Whether the type record is one of the five weapons.
  bool IsWeaponType(const TypeInfo *type);
  // A new weapon of the named type through its type record; null, with a
  // log line, for a name that is not a weapon.
  Weapon *CreateWeapon(const char *typeName);
  // The same by kind; null, with a log line, outside the table.
  Weapon *CreateWeapon(int kind);
}
