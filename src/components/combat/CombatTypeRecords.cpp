/*
 * Registers the combat components with the type registry, together with the fields that can be
 * tweaked and the labels they carry. Each public function covers one group: Register makes or
 * fetches a type's record, and Member then adds fields to it by name, type and offset. The groups
 * do not call each other, so a type is registered here only if the function for its group is
 * called.
 */
#include "components/combat/CombatTypeRecords.h"
#include "modules/metatypes/RegistrationHelpers.h"

#include <cstdint>
#include <string>
#include <unordered_map>

#include "components/combat/hazards/AOEDamage.h"
#include "components/combat/players/AimingArrow.h"
#include "components/combat/hazards/Asteroid.h"
#include "components/combat/effects/BackgroundPan.h"
#include "components/combat/weapons/Bullet_Default.h"
#include "components/combat/hazards/ElevatorPlat.h"
#include "components/combat/effects/Explosion.h"
#include "components/combat/effects/FollowTarget.h"
#include "components/combat/hazards/GiantKillBox.h"
#include "components/combat/hazards/Grinder.h"
#include "components/combat/weapons/ImpactEffect.h"
#include "components/combat/hazards/Pinwheel.h"
#include "components/combat/pickups/PowerUp.h"
#include "components/combat/pickups/PowerupPickup.h"
#include "components/combat/effects/Pulser.h"
#include "components/combat/hazards/Saucer.h"
#include "components/combat/events/WarningText.h"
#include "components/combat/pickups/WeaponPickup.h"
#include "engine/factory/ComponentCreator.h"
#include "engine/factory/Factory.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec4.h"
#include "modules/meta/TypeRegistry.h"

namespace Framework::CombatTypeRecords
{
  namespace
  {
    // The second argument separates the rows: the projectile, hazard, effect and follow-target
    // groups pass TWEAK_COMPONENT, while the power-up, area and pulser groups pass 0.
    template <typename T>
    TypeInfo *Register(const char *name, int tweakType)
    {
      return RegisterTweakType<T>(name, tweakType);
    }

    // Tweakable, not published to Lua; registering twice adds nothing.
    template <typename C, typename M>
    void Member(TypeInfo *type, const char *name, M C::*member, const char *label)
    {
      // The name is the key, so a second call with the same name changes nothing, even with
      // another label or field. The field's type and offset both come from the member pointer, so
      // they follow the class when the field is changed or moved.
      if (!type->GetMember(name))
        type->AddMember(GET_TYPE(M), name, OffsetOf(member), false, true, label, Function(), Function());
    }
  }

  // One variable serves several types in these functions, so it must be reassigned before the next
  // type's fields are added. Member does not check that the record belongs to the field's class; a
  // missed assignment would put one class's offsets into another's record.
  void RegisterProjectileRows()
  {
    TypeInfo *type = Register<Bullet_Default>("Bullet_Default", TWEAK_COMPONENT);
    // The first string is the lookup name and the last is the label, so a label can be reworded
    // without affecting the duplicate check.
    Member(type, "limitedLife", &Bullet_Default::limitedLife, "Limited Life");
    Member(type, "ttl", &Bullet_Default::ttl, "Lifespan");
    Member(type, "fadeTime", &Bullet_Default::fadeTime, "Object Despawn Timer");
    Member(type, "lightFade", &Bullet_Default::lightFade, "Light Fade Time");
    type = Register<ElevatorPlat>("ElevatorPlat", TWEAK_COMPONENT);
    Member(type, "direction", &ElevatorPlat::direction, "Elevator Direction");
  }

  void RegisterHazardRows()
  {
    // The result is dropped for types that get no fields here; they are registered by name alone.
    Register<GiantKillBox>("GiantKillBox", TWEAK_COMPONENT);
    Register<Grinder>("Grinder", TWEAK_COMPONENT);
    Register<Pinwheel>("Pinwheel", TWEAK_COMPONENT);
    Register<Saucer>("Saucer", TWEAK_COMPONENT);
    Register<SaucerMissile>("SaucerMissile", TWEAK_COMPONENT);
    TypeInfo *type = Register<Explosion>("Explosion", TWEAK_COMPONENT);
    Member(type, "timer", &Explosion::timer, "Show Time");
    Member(type, "lightFadeTime", &Explosion::lightFadeTime, "Light Fade Time");
    Member(type, "waitForAnim", &Explosion::waitForAnim, "Wait for Anim");
    Register<WarningText>("WarningText", TWEAK_COMPONENT);
    // From here the variable stands for BackgroundPan; the Explosion fields had to be added before
    // this line.
    type = Register<BackgroundPan>("BackgroundPan", TWEAK_COMPONENT);
    Member(type, "rate", &BackgroundPan::rate, "Pan Speed");
    type = Register<WeaponPickup>("WeaponPickup", TWEAK_COMPONENT);
    Member(type, "weaponID", &WeaponPickup::weaponID, "Weapon Type");
    Member(type, "weaponNum", &WeaponPickup::weaponNum, "Weapon Num");
    type = Register<PowerupPickup>("PowerupPickup", TWEAK_COMPONENT);
    Member(type, "powerNum", &PowerupPickup::powerNum, "Power Number");
  }

  // Only AimingArrow gets a field here. FollowTarget is not part of this group and needs
  // RegisterFollowTargetRow.
  void RegisterEffectRows()
  {
    TypeInfo *type = Register<AimingArrow>("AimingArrow", TWEAK_COMPONENT);
    Member(type, "arrowColor", &AimingArrow::arrowColor, "Color");
    Register<DashEffect>("DashEffect", TWEAK_COMPONENT);
    Register<JuggernautEffect>("JuggernautEffect", TWEAK_COMPONENT);
    Register<Asteroid>("Asteroid", TWEAK_COMPONENT);
  }

  void RegisterFollowTargetRow() { Register<FollowTarget>("FollowTarget", TWEAK_COMPONENT); }

  void RegisterPowerUpRows()
  {
    Register<DamageBoost>("DamageBoost", 0);
    Register<Shield>("Shield", 0);
    Register<Coin>("Coin", 0);
    // Explosive is a different class from the Explosion registered with the hazards.
    Register<Explosive>("Explosive", 0);
  }

  // The names keep their m_ prefix because they match the fields of these classes; the hazard and
  // projectile rows have fields without one.
  void RegisterAreaRows()
  {
    TypeInfo *type = Register<AOEDamage>("AOEDamage", 0);
    Member(type, "m_radius", &AOEDamage::m_radius, "Radius");
    Member(type, "m_damagePerSecond", &AOEDamage::m_damagePerSecond, "DPS");
    Member(type, "m_shrinks", &AOEDamage::m_shrinks, "Shrinks");
    Member(type, "m_shrinkTime", &AOEDamage::m_shrinkTime, "Shrink Time");
    Member(type, "m_shrinkDelay", &AOEDamage::m_shrinkDelay, "Shrink Delay");
    // The variable moves on to ImpactEffect once all five AOEDamage fields are in.
    type = Register<ImpactEffect>("ImpactEffect", 0);
    Member(type, "m_effect", &ImpactEffect::m_effect, "Effect Archetype");
  }

  void RegisterPulserRow()
  {
    TypeInfo *type = Register<Pulser>("Pulser", 0);
    // The underscore is only in the label; the lookup name is m_amount.
    Member(type, "m_amount", &Pulser::m_amount, "Pulse_Amount");
    Member(type, "m_time", &Pulser::m_time, "Pulse Time");
  }
}
