#pragma once

#include <string>

#include "engine/math/Vec4.h"
#include "modules/meta/Handle.h"

namespace Framework
{
  class GameObject;
  class PowerUp;

  // The players' few touches on components of the effect, projectile,
  // power-up and drawing families, in one place. Each does nothing when the
  // object lacks the component.
  namespace PlayerLinks
  {
    // One-shot sound on the object's SoundEmitter (an empty name plays nothing).
    void PlayOneShot(GameObject *object, const std::string &name, float volume);

    // The projectile's Bullet_Default: damage, shooter and explosive flag.
    void ArmProjectile(GameObject *projectile, int damage, int owner, bool explosive);
    // The projectile's trail: one short burst, its direction range turned by the angle (radians).
    void AimProjectileTrail(GameObject *projectile, float turn);
    // Turns the trail's direction range further (radians).
    void TurnProjectileTrail(GameObject *projectile, float turn);
    // Whether the object is a projectile, with what it carries.
    bool ReadProjectile(GameObject *object, int &damage, int &owner);

    // The aiming arrow's links to its player, and its colour.
    void LinkAimingArrow(GameObject *arrow, Handle pad, Handle playerTransform, Handle player, const Vec4 &color);
    // The dash effect follows the transform.
    void LinkDashEffect(GameObject *effect, Handle playerTransform);
    // The spawn effect's circle emitter stops spawning.
    void StopSpawnEffect(GameObject *effect);

    // The robot's SpineSprite: colour and sequence.
    void SetRobotColor(GameObject *player, const Vec4 &color);
    void SetRobotSequence(GameObject *player, const std::string &sequence, float rate, bool range, bool flipX,
                          bool reverse);
    // The shield glow, a SpineLight switched by its on flag.
    void SetShieldLight(GameObject *player, const Vec4 &color, bool on);

    // A held power-up's frame; false once it is used up.
    bool UpdatePowerUp(PowerUp *powerUp, float dt);
    void DeletePowerUp(PowerUp *powerUp);
  }
}
