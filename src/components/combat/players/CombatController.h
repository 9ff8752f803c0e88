#pragma once

#include <string>

#include "engine/math/Vec4.h"
#include "modules/meta/Handle.h"

namespace Framework
{
  class GameObject;
  class GameSpace;
  class Weapon;

  // The combat state of one player, held by value in its PlayerController:
  // hit points, a regenerating shield, spawn invulnerability, the current
  // weapon (owned), the two once-per-life upgrades, and death. Every way a
  // player is hurt ends in TakeDamage or in the same rules applied by OnHit.
  // It also drives the shield glow, a SpineLight on the player object.
  class CombatController
  {
  public:
    CombatController() = default;
    // A copy holds its own copy of the weapon.
    CombatController(const CombatController &other);
    CombatController &operator=(const CombatController &other);
    // A move takes the weapon along.
    CombatController(CombatController &&other) noexcept;
    ~CombatController();

    void Initialize(GameObject *owner, int playerNumber);
    void TakeDamage(float amount, int from, bool allowSelf, bool bypassShields);
    void OnHit(GameObject *self, GameObject *other);
    void Kill(int killer);
    void Update(GameObject *owner, float dt);
    void GiveDoubleDamage();
    void GiveExplosiveBullets();

    // Hands over a new weapon (owned from here), its damage doubled and the
    // explosive flag carried over. A null weapon changes nothing.
    void SetWeapon(Weapon *weapon);
    // The same from a weapon kind or type name; false, with a log line and
    // the old weapon kept, when there is no such weapon.
    bool GiveWeapon(int kind);
    bool GiveWeapon(const char *typeName);
    Weapon *GetWeapon() const { return m_weapon; }

    bool Invulnerable() const { return m_invulnerable || m_spawnInvulnerable; }
    bool IsDead() const { return m_dead; }

    // Shield light colours (r, g, b, intensity).
    static constexpr Vec4 s_fullColor{0.0f, 0.9f, 1.0f, 1.0f};
    static constexpr Vec4 s_halfColor{1.0f, 1.0f, 0.1f, 0.95f};
    static constexpr Vec4 s_emptyColor{1.0f, 0.1f, 0.0f, 0.95f};
    static constexpr Vec4 s_fadedColor{0.1f, 0.9f, 1.0f, 0.1f};
    static constexpr Vec4 s_hitFlashColor{0.6f, 0.9f, 1.0f, 0.9f};

    static Vec4 LerpColor(const Vec4 &a, const Vec4 &b, float t);
    static Vec4 LerpColor3(const Vec4 &a, const Vec4 &b, const Vec4 &c, float t);

    std::string m_rechargingSound;
    std::string m_rechargedSound;
    Vec4 m_brokenShieldColor{1.0f, 0.1f, 0.0f, 1.0f};
    float m_maxShields = 150.0f;
    float m_shields = 150.0f;
    float m_rechargeTimer = 0.0f;
    float m_rechargeDelay = 1.0f;
    float m_rechargeRate = 30.0f;
    float m_glowTimer = 5.0f;
    bool m_shieldDamaged = false;
    float m_blinkTimer = 0.0f;
    float m_hitFlashTimer = 0.0f;
    float m_maxHitPoints = 50.0f;
    float m_hitPoints = 50.0f;
    bool m_dead = false;
    int m_killer = -1;
    bool m_invulnerable = false;
    bool m_spawnInvulnerable = true;
    float m_spawnInvulnerableTimer = 1.5f;
    int m_playerNumber = -1;
    GameSpace *m_space = nullptr;  // spaces are never moved while they live
    Handle m_owner = Handle::null;
    Handle m_shieldLight = Handle::null;
    Weapon *m_weapon = nullptr;
    bool m_doubleDamageGranted = false;
    bool m_explosiveBulletsGranted = false;

    // What the shield light shows, kept here as well so the state reads the
    // same with or without the light component.
    Vec4 m_lightColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_lightOn = false;

  private:
    // Everything but the weapon.
    void CopyState(const CombatController &other);
    // The shield part of a hit: what the shield does not hold comes off the hit points.
    void DamageThroughShields(float amount);
    void LogDamage(float amount, int from) const;
    void SendDeathEvents(GameObject *owner);
    void UpdateShieldLight(GameObject *owner, float dt);
    void ApplyShieldLight(GameObject *owner);
    void PlayRechargingSound(GameObject *owner);
    void PlayRechargedSound(GameObject *owner);
  };
}
