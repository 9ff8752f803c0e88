/*
 * Connects player code to the objects and power-ups it creates, by writing to their components or
 * reading from them. The functions that reach a component look it up first and leave the object
 * alone when it is absent. Links to other objects are stored as handles, not pointers. Several of
 * the visual calls have empty bodies and change nothing.
 */
#include "components/combat/PlayerLinks.h"

#include "components/audio/SoundEmitter.h"
#include "components/combat/AimingArrow.h"
#include "components/combat/Bullet_Default.h"
#include "components/combat/FollowTarget.h"
#include "components/combat/PowerUp.h"
#include "systems/audio/SoundInstance.h"
#include "types/object/GameObject.h"

namespace Framework::PlayerLinks
{
  void PlayOneShot(GameObject *object, const std::string &name, float volume)
  {
    // An empty name means no sound, so callers can pass an unset one.
    if (!object || name.empty())
      return;
    auto *emitter = object->GetComponent<SoundEmitter>(EComponent::SoundEmitter);
    if (!emitter)
      return;
    SoundInstance instance;
    instance.m_mode = SoundInstance::MODE_ONE_SHOT;
    instance.m_volume = volume;
    instance.m_pitch = 1.0f;
    emitter->Play(name, &instance);
  }

  void ArmProjectile(GameObject *projectile, int damage, int owner, bool explosive)
  {
    auto *bullet = projectile ? projectile->GetComponent<Bullet_Default>(EComponent::Bullet_Default) : nullptr;
    if (!bullet)
      return;
    // These overwrite whatever the bullet held. ReadProjectile later hands back the damage and the
    // owner, but not the explosive flag.
    bullet->m_damage = damage;
    bullet->m_ownerPlayer = owner;
    bullet->m_explosive = explosive;
  }
  void AimProjectileTrail(GameObject *, float) {}
  void TurnProjectileTrail(GameObject *, float) {}
  bool ReadProjectile(GameObject *object, int &damage, int &owner)
  {
    auto *bullet = object ? object->GetComponent<Bullet_Default>(EComponent::Bullet_Default) : nullptr;
    if (!bullet)
      return false;
    // Both outputs are set together, and only for a bullet; after a false return they still hold
    // what the caller put there.
    damage = bullet->m_damage;
    owner = bullet->m_ownerPlayer;
    return true;
  }

  void LinkAimingArrow(GameObject *arrow, Handle pad, Handle playerTransform, Handle player, const Vec4 &color)
  {
    auto *aim = arrow ? arrow->GetComponent<AimingArrow>(EComponent::AimingArrow) : nullptr;
    if (!aim)
      return;
    aim->m_pad = pad;
    aim->m_playerTransform = playerTransform;
    aim->m_player = player;
    aim->arrowColor = color;
  }

  void LinkDashEffect(GameObject *effect, Handle playerTransform)
  {
    // The conditional inside the if turns a null effect into a null dash, so one test covers both
    // cases.
    if (auto *dash = effect ? effect->GetComponent<DashEffect>(EComponent::DashEffect) : nullptr)
      dash->m_target = playerTransform;
  }
  void StopSpawnEffect(GameObject *) {}
  void SetRobotColor(GameObject *, const Vec4 &) {}
  void SetRobotSequence(GameObject *, const std::string &, float, bool, bool, bool) {}
  void SetShieldLight(GameObject *, const Vec4 &, bool) {}
  bool UpdatePowerUp(PowerUp *powerUp, float dt)
  {
    if (!powerUp)
      return false;
    powerUp->Update(dt);
    // Read after Update, so a power-up that runs out in this step is reported as finished in the
    // same step.
    return powerUp->m_active;
  }

  // Ends the object's life, so the caller must drop its own pointer afterwards; null is accepted.
  void DeletePowerUp(PowerUp *powerUp) { delete powerUp; }
}
