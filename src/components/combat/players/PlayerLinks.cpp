/*
 * Reaches from the players into sound, sprite, light, particle, projectile and power-up code, so
 * that the callers need not include those headers themselves. The helpers keep no state: component
 * lookups are made afresh at each call, and a missing object or component ends the call quietly.
 * PLAYERS_HAVE_COMBAT_EFFECTS, settled while compiling, picks either the working projectile, dash
 * and power-up helpers or do-nothing versions with the same signatures, so callers link either
 * way.
 */
#include "components/combat/players/PlayerLinks.h"

#include "components/audio/SoundEmitter.h"
#include "components/graphics/ParticleEmitters.h"
#include "components/graphics/ParticleSystem.h"
#include "components/graphics/SpineLight.h"
#include "components/graphics/SpineSprite.h"
#include "components/graphics/Sprite.h"
#include "engine/math/Matrix.h"
#include "systems/audio/SoundInstance.h"
#include "types/object/GameObject.h"

// The projectile, effect and power-up components arrive in their own files;
// until they are part of the build the players only skip those touches.
#if __has_include("components/combat/weapons/Bullet_Default.h") && __has_include("components/combat/pickups/PowerUp.h") && \
  __has_include("components/combat/players/AimingArrow.h") && __has_include("components/combat/effects/FollowTarget.h") && \
  __has_include("components/combat/effects/EffectVisuals.h")
#define PLAYERS_HAVE_COMBAT_EFFECTS 1
#include "components/combat/players/AimingArrow.h"
#include "components/combat/weapons/Bullet_Default.h"
#include "components/combat/effects/EffectVisuals.h"
#include "components/combat/effects/FollowTarget.h"
#include "components/combat/pickups/PowerUp.h"
#endif

namespace Framework::PlayerLinks
{
  void PlayOneShot(GameObject *object, const std::string &name, float volume)
  {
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

  void SetRobotColor(GameObject *player, const Vec4 &color)
  {
    // A null player yields a null sprite, so one test covers both the missing player and the
    // missing component.
    if (auto *sprite = player ? player->GetComponent<SpineSprite>(EComponent::SpineSprite) : nullptr)
      sprite->SetColor(color);
  }

  void SetRobotSequence(GameObject *player, const std::string &sequence, float rate, bool range, bool flipX,
                        bool reverse)
  {
    auto *sprite = player ? player->GetComponent<SpineSprite>(EComponent::SpineSprite) : nullptr;
    if (!sprite)
      return;
    // The range plays up to frame 4 once, then loops frames 4..12.
    if (range)
      sprite->SetSequenceRange(sequence, rate, 4, 12);
    else
      sprite->SetSequence(sequence, rate);
    // Both flags are written on every call, false included, so a mirrored or reversed state from
    // an earlier sequence does not carry over into this one.
    sprite->SetFlipX(flipX);
    sprite->SetReverse(reverse);
  }

  void SetShieldLight(GameObject *player, const Vec4 &color, bool on)
  {
    auto *light = player ? player->GetComponent<SpineLight>(EComponent::SpineLight) : nullptr;
    if (!light)
      return;
    // The colour's x, y, z and w become r, g, b and a. It is set before the switch, so a light
    // being turned on already has its new colour.
    LightColor shown;
    shown.r = color.x;
    shown.g = color.y;
    shown.b = color.z;
    shown.a = color.w;
    light->SetColor(shown);
    light->SetOn(on);
  }

  void LinkAimingArrow(GameObject *arrow, Handle pad, Handle playerTransform, Handle player, const Vec4 &color)
  {
    if (!arrow)
      return;
    // The tint does not depend on the AimingArrow component, so the arrow's sprite is coloured
    // even when the links below are compiled out.
    if (auto *sprite = arrow->GetComponent<Sprite>(EComponent::Sprite))
      sprite->Color = color;
#ifdef PLAYERS_HAVE_COMBAT_EFFECTS
    if (auto *aiming = arrow->GetComponent<AimingArrow>(EComponent::AimingArrow))
    {
      // The links are stored as handles rather than pointers, so they do not hold addresses of
      // objects that may move or go away.
      aiming->m_pad = pad;
      aiming->m_playerTransform = playerTransform;
      aiming->m_player = player;
      aiming->arrowColor = color;
    }
#else
    (void)pad;
    (void)playerTransform;
    (void)player;
#endif
  }

  // A trail is the projectile's particle system fed by one burst of its
  // circle emitter; its direction range is drawn around "up", so turning it
  // by the shot's angle less a quarter turn lays it along the shot.
  void AimProjectileTrail(GameObject *projectile, float turn)
  {
    if (!projectile)
      return;
    if (auto *emitter = projectile->GetComponent<ParticleCircleEmitter>(EComponent::ParticleCircleEmitter))
    {
      // Continuous spawning goes off and timed spawning on with a very short time; together these
      // make the trail a single burst.
      emitter->spawning = false;
      emitter->timedSpawning = true;
      emitter->timed = 0.001f;
    }
    // The turn is applied even when there is no circle emitter, since the direction range belongs
    // to the ParticleSystem.
    TurnProjectileTrail(projectile, turn);
  }

  void TurnProjectileTrail(GameObject *projectile, float turn)
  {
    auto *trail = projectile ? projectile->GetComponent<ParticleSystem>(EComponent::ParticleSystem) : nullptr;
    if (!trail)
      return;
    // Both ends of the range turn by the same angle, so its spread keeps its width. The result is
    // written back over the stored range, so turns add up: calls with 0.1 and then 0.2 leave it
    // 0.3 radians from where it began.
    const Mat3 rotation(turn);
    trail->direction.m_startMin = rotation * trail->direction.m_startMin;
    trail->direction.m_startMax = rotation * trail->direction.m_startMax;
  }

#ifdef PLAYERS_HAVE_COMBAT_EFFECTS
  void ArmProjectile(GameObject *projectile, int damage, int owner, bool explosive)
  {
    if (auto *bullet = projectile ? projectile->GetComponent<Bullet_Default>(EComponent::Bullet_Default) : nullptr)
    {
      // These replace the bullet's defaults of 10 damage, owner -1 and not explosive, so they must
      // be set before its first hit is handled.
      bullet->m_damage = damage;
      bullet->m_ownerPlayer = owner;
      bullet->m_explosive = explosive;
    }
  }

  bool ReadProjectile(GameObject *object, int &damage, int &owner)
  {
    // On false, damage and owner are left as the caller had them, so they may be read only after a
    // true result.
    auto *bullet = object ? object->GetComponent<Bullet_Default>(EComponent::Bullet_Default) : nullptr;
    if (!bullet)
      return false;
    damage = bullet->m_damage;
    owner = bullet->m_ownerPlayer;
    return true;
  }

  void LinkDashEffect(GameObject *effect, Handle playerTransform)
  {
    if (auto *dash = effect ? effect->GetComponent<DashEffect>(EComponent::DashEffect) : nullptr)
      dash->m_target = playerTransform;
  }

  void StopSpawnEffect(GameObject *effect) { EffectVisuals::SetCircleEmitterSpawning(effect, false); }

  bool UpdatePowerUp(PowerUp *powerUp, float dt)
  {
    // The flag is tested before the update, so a power-up that turns inactive during this very
    // call still returns true; the next call returns false.
    if (!powerUp || !powerUp->m_active)
      return false;
    powerUp->Update(dt);
    return true;
  }

  // The delete sits here because PowerUp's full type is known here, while the header only declares
  // its name. Null is allowed; after the call the caller must drop its pointer.
  void DeletePowerUp(PowerUp *powerUp) { delete powerUp; }
#else
  void ArmProjectile(GameObject *, int, int, bool) {}
  // With false, no object counts as a projectile, and the two outputs stay untouched.
  bool ReadProjectile(GameObject *, int &, int &) { return false; }
  void LinkDashEffect(GameObject *, Handle) {}
  void StopSpawnEffect(GameObject *) {}
  // False is the same answer a used-up power-up gives.
  bool UpdatePowerUp(PowerUp *, float) { return false; }
  void DeletePowerUp(PowerUp *) {}
#endif
}
