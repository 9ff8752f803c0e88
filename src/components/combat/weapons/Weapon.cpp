/*
 * Turns one shot into a projectile object: creates it, copies the weapon's damage and the
 * shooter's number into its bullet, lays its trail along the aim, places it and sends it off.
 * SpawnProjectile reads aim, player number and collision group from the player's PlayerController
 * and returns the projectile so that the caller can adjust it further. The two trail helpers are
 * static and need no weapon.
 */
#include "components/combat/weapons/Weapon.h"

#include <cmath>

#include "components/combat/players/PlayerController.h"
#include "components/combat/CombatAccess.h"
#include "components/combat/weapons/Bullet_Default.h"
#include "components/graphics/ParticleEmitters.h"
#include "components/graphics/ParticleSystem.h"
#include "engine/math/Matrix.h"
#include "components/physics/RigidBody.h"
#include "components/transform/Transform.h"
#include "engine/debug/RepeatedLines.h"
#include "engine/debug/TraceLog.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  GameObject *Weapon::SpawnProjectile(GameObject *player, const char *archetype, float speed)
  {
    if (!player || !player->m_space || !archetype)
      return nullptr;
    GameSpace *space = player->m_space;
    Handle self = player->m_self;
    GameObject *projectile = space->CreateObject(archetype);
    if (!projectile)
    {
      // A weapon fires every few frames for as long as its trigger is held.
      if (TakeRepeatedLine(TRACE_WARNING, "Weapon: no projectile archetype", archetype))
        Trace(TRACE_WARNING, "Weapon: no projectile archetype \"%s\"; the shot is lost", archetype);
      return nullptr;
    }
    Handle shot = projectile->m_self;
    // Making the projectile may have moved the pools: resolve again.
    player = space->GetObject(self);
    projectile = space->GetObject(shot);
    if (!player || !projectile)
      return nullptr;
    auto *controller = player->GetComponent<PlayerController>(EComponent::PlayerController);
    // Without a controller the shot goes right and carries owner -1, the bullet's own default.
    Vec3 aim = controller ? controller->m_aim : Vec3(1, 0, 0);
    int owner = controller ? controller->playerNum : -1;

    if (auto *bullet = projectile->GetComponent<Bullet_Default>(EComponent::Bullet_Default))
    {
      bullet->m_damage = m_damage;
      bullet->m_ownerPlayer = owner;
      bullet->m_explosive = m_explosive;
    }
    // An aim along (1, 0) has angle 0, so the turn is minus a quarter, which takes the trail's up
    // (0, 1) to (1, 0).
    AimProjectileTrail(projectile, std::atan2(aim.y, aim.x) - 1.5707963f);

    Vec3 start(0, 0, 0);
    if (auto *transform = player->GetComponent<Transform>(EComponent::Transform))
      start = transform->GetTranslation();
    Vec3 up(0, 1, 0);
    if (auto *body = player->GetComponent<RigidBody>(EComponent::BoxCollider))
      up = body->GetUpNormal();
    // With the player at (100, 50), aim (1, 0) and up (0, 1), the shot starts at (125, 70). Up is
    // the body's own, so the offset follows a robot standing on a wall.
    if (auto *transform = projectile->GetComponent<Transform>(EComponent::Transform))
      transform->SetTranslation(start + aim * 25.0f + up * 20.0f);
    if (auto *collider = projectile->GetComponent<RigidBody>(EComponent::CircleCollider))
    {
      if (controller)
        collider->SetCollisionGroup(controller->m_weaponGroup);
      collider->AddVelocity(aim * speed);
    }
    Combat::PlayOneShot(player, m_fireSound, m_fireVolume);
    // Looked up once more after the sound, so the result can be null and must be tested by the
    // caller.
    return space->GetObject(shot);
  }

  void Weapon::AimProjectileTrail(GameObject *projectile, float turn)
  {
    if (!projectile)
      return;
    if (auto *emitter = projectile->GetComponent<ParticleCircleEmitter>(EComponent::ParticleCircleEmitter))
    {
      // Steady spawning would keep feeding the trail; the short timed one leaves a single burst.
      emitter->spawning = false;
      emitter->timedSpawning = true;
      emitter->timed = 0.001f;
    }
    TurnProjectileTrail(projectile, turn);
  }

  void Weapon::TurnProjectileTrail(GameObject *projectile, float turn)
  {
    auto *trail = projectile ? projectile->GetComponent<ParticleSystem>(EComponent::ParticleSystem) : nullptr;
    if (!trail)
      return;
    // The stored range itself is turned, so a later call adds to this one, which lets a spread be
    // added after aiming.
    const Mat3 rotation(turn);
    trail->direction.m_startMin = rotation * trail->direction.m_startMin;
    trail->direction.m_startMax = rotation * trail->direction.m_startMax;
  }
}
