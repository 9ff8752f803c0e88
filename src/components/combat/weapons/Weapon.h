#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

namespace Framework
{
  class GameObject;

  // What a player shoots with. A player always holds exactly one, owned by its
  // combat controller; the player controller decides when a shot is tried,
  // the weapon what comes out: projectiles (or a ray), spread, sound, the
  // damage the projectiles carry, the recoil and the time between shots.
  class Weapon
  {
  public:
    Weapon() = default;
    Weapon(const Weapon &) = default;
    Weapon &operator=(const Weapon &) = default;
    virtual ~Weapon() = default;

    // A weapon is made by name through its type record, whose creation takes
    // the storage from malloc; new and delete of the class use the same heap,
    // so the holder deletes either kind alike.
    static void *operator new(std::size_t size)
    {
      if (void *block = std::malloc(size))
        return block;
      throw std::bad_alloc();
    }
    static void operator delete(void *block) { std::free(block); }

    // One shot from the player object (which carries a PlayerController).
    virtual void Fire(GameObject *player) = 0;
    // Per frame; runs the cool-down where the weapon has one.
    virtual void Update(float dt) { CoolDown(dt); }
    virtual void CoolDown(float dt) { (void)dt; }
    // Sets the delay timer after a shot.
    virtual void ResetCooldown() {}
    // A projectile object from the archetype in the player's space, armed,
    // placed in front of the player and sent along its aim at the speed; the
    // fire sound plays. Null, with a log line, when the archetype cannot be made.
    virtual GameObject *SpawnProjectile(GameObject *player, const char *archetype, float speed);

    bool CanFire() const { return !(m_delayTimer > 0.0f); }

    // A projectile's trail is its particle system fed by one burst of its
    // circle emitter; its direction range is drawn around "up", so turning it
    // by the shot's angle less a quarter turn lays it along the shot. Aim
    // makes the burst and turns the range; Turn turns it further (radians).
    static void AimProjectileTrail(GameObject *projectile, float turn);
    static void TurnProjectileTrail(GameObject *projectile, float turn);

    std::string m_fireSound;
    float m_fireVolume = 1.0f;
    float m_delayTimer = 0.0f;
    int m_damage = 10;
    int m_recoil = 90;
    bool m_oneShot = true;
    bool m_explosive = false;
  };
}
