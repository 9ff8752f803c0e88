#pragma once

namespace Framework
{
  // The combat components' and power-ups' type records, each group called
  // at its place in the registration table.
  namespace CombatTypeRecords
  {
    // Bullet_Default, ElevatorPlat.
    void RegisterProjectileRows();
    // GiantKillBox, Grinder, Pinwheel, Saucer, SaucerMissile, Explosion,
    // WarningText, BackgroundPan, WeaponPickup, PowerupPickup.
    void RegisterHazardRows();
    // AimingArrow, DashEffect, JuggernautEffect, Asteroid.
    void RegisterEffectRows();
    void RegisterFollowTargetRow();
    // DamageBoost, Shield, Coin, Explosive.
    void RegisterPowerUpRows();
    // AOEDamage, ImpactEffect.
    void RegisterAreaRows();
    void RegisterPulserRow();
  }
}
