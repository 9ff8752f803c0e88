/*
 * Sets the five weapons' firing values and carries out their shots. Four of them launch
 * projectiles through SpawnProjectile, and the automatic and the shotgun then replace the velocity
 * to turn shots away from the aim. The laser launches nothing: it casts rays and deals its damage
 * within the same call. The shotgun and the laser keep the player's space and handle, so that the
 * player can be looked up again after calls that may have changed the space's objects.
 */
#include <cmath>
#include <vector>

#include "components/combat/weapons/Automatic.h"
#include "components/combat/weapons/Missile.h"
#include "components/combat/weapons/Pistol.h"
#include "components/combat/players/PlayerController.h"
#include "components/combat/CombatAccess.h"
#include "components/combat/weapons/Shotgun.h"
#include "components/combat/weapons/WLaser.h"
#include "components/physics/RigidBody.h"
#include "components/transform/Transform.h"
#include "engine/math/Matrix.h"
#include "engine/math/Random.h"
#include "systems/graphics/Surface.h"
#include "systems/physics/VantorPhysics.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    constexpr float kDegrees = 3.14159265f / 180.0f;

    // A null player or one without a controller aims along +x, so callers get a usable direction
    // in every case.
    Vec3 AimOf(GameObject *player)
    {
      auto *controller = player ? player->GetComponent<PlayerController>(EComponent::PlayerController) : nullptr;
      return controller ? controller->m_aim : Vec3(1, 0, 0);
    }

    // Ignores a null projectile or one without the collider, which then keeps the velocity it was
    // spawned with.
    void SetProjectileVelocity(GameObject *projectile, const Vec3 &velocity)
    {
      if (auto *collider = projectile ? projectile->GetComponent<RigidBody>(EComponent::CircleCollider) : nullptr)
        collider->SetVelocity(velocity);
    }
  }

  Pistol::Pistol()
  {
    m_fireSound = "Laser_Shot";
    m_fireVolume = 1.0f;
    m_damage = 10;
    m_recoil = 90;
    m_oneShot = true;
  }

  void Pistol::Fire(GameObject *player) { SpawnProjectile(player, "Bullet", 1000.0f); }

  Automatic::Automatic()
  {
    m_fireSound = "laser1";
    m_fireVolume = 0.35f;
    m_damage = 13;
    m_recoil = 60;
    m_oneShot = false;
  }

  void Automatic::Fire(GameObject *player)
  {
    if (!player)
      return;
    int r = RandomInt(0, 100);
    Vec3 aim = AimOf(player);
    GameObject *projectile = SpawnProjectile(player, "Bullet", 1000.0f);
    if (!projectile)
      return;
    // -7..+3 degrees: the spread leans to one side.
    float turn = (static_cast<float>(r) / 100.0f * 10.0f - 7.0f) * kDegrees;
    // The turn grows with r: 20 gives 0.2 * 10 - 7 = -5 degrees, and 70 gives 0, a shot straight
    // along the aim.
    Vec3 direction = Mat3(turn) * aim;
    SetProjectileVelocity(projectile, direction * 900.0f);
  }

  // Stops at zero, so a long step leaves no negative delay: 0.05 left minus 0.2 becomes 0.
  void Automatic::CoolDown(float dt)
  {
    m_delayTimer -= dt;
    if (m_delayTimer < 0.0f)
      m_delayTimer = 0.0f;
  }

  Shotgun::Shotgun()
  {
    m_fireVolume = 1.0f;
    m_damage = 18;
    m_recoil = 600;
    m_oneShot = true;
  }

  // Fires one pellet along the aim, then four pairs, each pair one s_step further out on both
  // sides: nine spawns at most.
  void Shotgun::Fire(GameObject *player)
  {
    if (!player)
      return;
    GameSpace *space = player->m_space;
    Handle self = player->m_self;
    Vec3 aim = AimOf(player);
    float aimAngle = std::atan2(aim.y, aim.x);
    SpawnProjectile(player, "Bullet_shot", 1000.0f);
    for (int k = 1; k <= 4; ++k)
    {
      for (float sign : {1.0f, -1.0f})
      {
        // Looked up afresh before each pellet, because the pointer could be stale after a spawn.
        // If the player is gone, the volley ends here without the sound.
        player = space->GetObject(self);
        if (!player)
          return;
        Vec3 direction = Mat3(sign * s_step * static_cast<float>(k) * kDegrees) * aim;
        GameObject *pellet = SpawnProjectile(player, "Bullet_shot", 1000.0f);
        // One failed spawn costs only that pellet; the rest of the volley still goes out.
        if (!pellet)
          continue;
        SetProjectileVelocity(pellet, direction * 1000.0f);
        // Passes the aim's angle minus the pellet's, in radians. With the aim at 0 degrees and a
        // pellet heading at 5, that is -5 degrees.
        TurnProjectileTrail(pellet, aimAngle - std::atan2(direction.y, direction.x));
      }
    }
    // Played once for the whole volley, not once for each pellet.
    Combat::PlayOneShot(space->GetObject(self), "Shotgun_Shot", 0.8f);
  }

  WLaser::WLaser()
  {
    m_fireVolume = 1.0f;
    // The ray hit in Fire deals s_damage and does not read this value.
    m_damage = 1;
    m_recoil = 0;
    m_oneShot = false;
  }

  void WLaser::Fire(GameObject *player)
  {
    if (!player)
      return;
    GameSpace *space = player->m_space;
    Handle self = player->m_self;
    auto *controller = player->GetComponent<PlayerController>(EComponent::PlayerController);
    auto *transform = player->GetComponent<Transform>(EComponent::Transform);
    if (!controller || !transform)
      return;
    Vec3 origin = transform->GetTranslation();
    Vec3 aim = controller->m_aim;
    // Serves two purposes below: it picks the ray group, where players 0 to 3 get 7 to 10 and any
    // other number gets 14, and it names the source of the damage.
    int shooter = controller->playerNum;

    // Only the drawn line ends 40 units out. It is drawn before the rays are cast, so a hit does
    // not shorten it.
    Vec3 end = origin + aim * 40.0f;
    Vec2 a = Surface::WorldToScreen(origin.x, origin.y, origin.z);
    Vec2 b = Surface::WorldToScreen(end.x, end.y, end.z);
    Surface::DrawLine(a.x, a.y, b.x, b.y);

    if (g_Physics)
    {
      // The shooter's weapon group lets the rays pass its own body.
      int group = shooter >= 0 && shooter <= 3 ? 7 + shooter : 14;
      std::vector<VantorPhysics::RayHit> hits;
      g_Physics->WideRayCast(origin, aim, space, s_rayWidth, group, hits, s_rays);
      if (!hits.empty())
      {
        // Only the first hit counts. If it is not a player, nobody is hurt, even when a later
        // entry in the list is one.
        GameObject *target = space->GetObject(hits.front().second);
        auto *victim = target ? target->GetComponent<PlayerController>(EComponent::PlayerController) : nullptr;
        if (victim)
          victim->m_combat.TakeDamage(s_damage, shooter, false, false);
      }
    }
    Combat::PlayOneShot(space->GetObject(self), "Laser_Shot", 1.0f);
  }

  Missile::Missile()
  {
    m_fireSound = "weapon_rocket";
    m_fireVolume = 1.0f;
    m_damage = 150;
    m_recoil = 800;
    m_oneShot = true;
  }

  void Missile::Fire(GameObject *player) { SpawnProjectile(player, "Missile", 850.0f); }

  void Missile::CoolDown(float dt)
  {
    m_delayTimer -= dt;
    if (m_delayTimer < 0.0f)
      m_delayTimer = 0.0f;
  }
}
