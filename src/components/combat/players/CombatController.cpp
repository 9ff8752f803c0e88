/*
 * Keeps one player's health, shield, weapon and death, and drives the shield light from them. Hits
 * come in through TakeDamage or OnHit, pass through the shield unless told to bypass it, and may
 * end in Kill, which just records the death. Update then does the work over time: it sends the
 * death events, or else waits out the recharge delay, refills the shield, ends spawn protection,
 * and updates the light and weapon. m_shieldDamaged links the two sides: a hit on the shield sets
 * it, and a finished recharge clears it. The weapon is owned here, so copying duplicates it and
 * moving transfers it.
 */
#include "components/combat/players/CombatController.h"

#include <algorithm>

#include "components/combat/weapons/Automatic.h"
#include "components/combat/weapons/Missile.h"
#include "components/combat/weapons/Shotgun.h"
#include "components/combat/weapons/WLaser.h"
#include "components/combat/CombatAccess.h"
#include "components/combat/weapons/Bullet_Default.h"
#include "components/graphics/SpineLight.h"
#include "components/combat/weapons/WeaponTable.h"
#include "components/transform/Transform.h"
#include "engine/core/Engine.h"
#include "engine/core/Message.h"
#include "engine/debug/TraceLog.h"
#include "engine/hooks/Events.h"
#include "engine/math/Random.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    Weapon *CopyWeapon(const Weapon *weapon)
    {
      if (!weapon)
        return nullptr;
      // A dynamic_cast also succeeds for a derived object, so a class has to be tested before its
      // base or the copy would lose the derived part. A weapon class not listed here is copied as
      // null, so new ones must be added.
      if (auto *automatic = dynamic_cast<const Automatic *>(weapon))
        return new Automatic(*automatic);
      if (auto *pistol = dynamic_cast<const Pistol *>(weapon))
        return new Pistol(*pistol);
      if (auto *shotgun = dynamic_cast<const Shotgun *>(weapon))
        return new Shotgun(*shotgun);
      if (auto *laser = dynamic_cast<const WLaser *>(weapon))
        return new WLaser(*laser);
      if (auto *missile = dynamic_cast<const Missile *>(weapon))
        return new Missile(*missile);
      return nullptr;
    }
  }

  // The default member values are set before this body runs, so the assignment finds a null
  // m_weapon to delete.
  CombatController::CombatController(const CombatController &other) { *this = other; }

  CombatController &CombatController::operator=(const CombatController &other)
  {
    if (this == &other)
      return *this;
    // The copy is made before the old weapon is deleted, so a failed allocation leaves this
    // controller as it was.
    Weapon *weapon = CopyWeapon(other.m_weapon);
    delete m_weapon;
    CopyState(other);
    m_weapon = weapon;
    return *this;
  }

  CombatController::CombatController(CombatController &&other) noexcept
  {
    CopyState(other);
    m_weapon = other.m_weapon;
    // Without this, both destructors would delete the same weapon.
    other.m_weapon = nullptr;
  }

  // Fields are listed by hand: one left out keeps its old or default value in a copy without any
  // warning. The weapon is absent because copying and moving treat it differently.
  void CombatController::CopyState(const CombatController &other)
  {
    m_rechargingSound = other.m_rechargingSound;
    m_rechargedSound = other.m_rechargedSound;
    m_brokenShieldColor = other.m_brokenShieldColor;
    m_maxShields = other.m_maxShields;
    m_shields = other.m_shields;
    m_rechargeTimer = other.m_rechargeTimer;
    m_rechargeDelay = other.m_rechargeDelay;
    m_rechargeRate = other.m_rechargeRate;
    m_glowTimer = other.m_glowTimer;
    m_shieldDamaged = other.m_shieldDamaged;
    m_blinkTimer = other.m_blinkTimer;
    m_hitFlashTimer = other.m_hitFlashTimer;
    m_maxHitPoints = other.m_maxHitPoints;
    m_hitPoints = other.m_hitPoints;
    m_dead = other.m_dead;
    m_killer = other.m_killer;
    m_invulnerable = other.m_invulnerable;
    m_spawnInvulnerable = other.m_spawnInvulnerable;
    m_spawnInvulnerableTimer = other.m_spawnInvulnerableTimer;
    m_playerNumber = other.m_playerNumber;
    m_space = other.m_space;
    m_owner = other.m_owner;
    m_shieldLight = other.m_shieldLight;
    m_doubleDamageGranted = other.m_doubleDamageGranted;
    m_explosiveBulletsGranted = other.m_explosiveBulletsGranted;
    m_lightColor = other.m_lightColor;
    m_lightOn = other.m_lightOn;
  }

  CombatController::~CombatController() { delete m_weapon; }

  Vec4 CombatController::LerpColor(const Vec4 &a, const Vec4 &b, float t) { return a * (1.0f - t) + b * t; }

  Vec4 CombatController::LerpColor3(const Vec4 &a, const Vec4 &b, const Vec4 &c, float t)
  {
    // Each half of t is stretched to 0..1: t = 0.25 is halfway from a to b, t = 0.75 halfway from
    // b to c, and t = 0.5 is exactly b.
    return t <= 0.5f ? LerpColor(a, b, 2.0f * t) : LerpColor(b, c, 2.0f * t - 1.0f);
  }

  // Sets up identity, health, shield and the starting pistol. m_dead, the upgrade flags and the
  // spawn protection are left alone, so calling it again does not revive a dead player.
  void CombatController::Initialize(GameObject *owner, int playerNumber)
  {
    m_playerNumber = playerNumber;
    m_shieldLight = owner ? owner->GetComponentHandle(EComponent::SpineLight) : Handle::null;
    m_space = owner ? owner->m_space : nullptr;
    m_owner = owner ? owner->m_self : Handle::null;
    m_hitPoints = m_maxHitPoints;
    m_shields = m_maxShields;
    m_shieldDamaged = false;
    m_glowTimer = 2.9f;
    SetWeapon(CreateWeapon("Pistol"));
  }

  void CombatController::SetWeapon(Weapon *weapon)
  {
    if (!weapon)
      return;
    // Handing in the weapon already held must not delete it, though its damage is still doubled
    // again below.
    if (m_weapon != weapon)
      delete m_weapon;
    m_weapon = weapon;
    // A weapon that is explosive by itself stays so without the upgrade.
    m_weapon->m_explosive = m_explosiveBulletsGranted || m_weapon->m_explosive;
    // Every weapon reaches a player with its damage doubled.
    m_weapon->m_damage *= 2;
  }

  bool CombatController::GiveWeapon(int kind)
  {
    Weapon *weapon = CreateWeapon(kind);
    SetWeapon(weapon);
    return weapon != nullptr;
  }

  bool CombatController::GiveWeapon(const char *typeName)
  {
    Weapon *weapon = CreateWeapon(typeName);
    SetWeapon(weapon);
    return weapon != nullptr;
  }

  // With 100 shields, a hit of 130 leaves -30, so 30 goes on to the hit points, the shield is set
  // to 0 and the recharge delay is doubled. A hit of exactly 100 also empties the shield, but
  // counts as held: nothing goes through and the delay is the normal one. Hits on an empty shield
  // go through whole and do not restart the delay.
  void CombatController::DamageThroughShields(float amount)
  {
    m_shieldDamaged = true;
    float through = amount;
    if (m_shields > 0.0f)
    {
      m_shields -= amount;
      if (m_shields < 0.0f)
      {
        through = -m_shields;
        m_shields = 0.0f;
        m_rechargeTimer = 2.0f * m_rechargeDelay;
      }
      else
      {
        m_hitFlashTimer = 0.3f;
        m_rechargeTimer = m_rechargeDelay;
        through = 0.0f;
      }
    }
    if (through > 0.0f)
      m_hitPoints -= through;
  }

  void CombatController::LogDamage(float amount, int from) const
  {
    Trace(TRACE_INFO, "Player %d took %.2f damage from player %d. [HP: %.2f/%.2f | SH: %.2f/%.2f]", m_playerNumber,
          amount, from, m_hitPoints, m_maxHitPoints, m_shields, m_maxShields);
  }

  void CombatController::TakeDamage(float amount, int from, bool allowSelf, bool bypassShields)
  {
    // An amount of zero passes this test; negative amounts are refused, so damage cannot heal.
    if (Invulnerable() || (from == m_playerNumber && !allowSelf) || amount < 0.0f)
      return;
    // Bypassing leaves the shield, its recharge delay and m_shieldDamaged untouched.
    if (bypassShields)
      m_hitPoints -= amount;
    else
      DamageThroughShields(amount);
    LogDamage(amount, from);
    if (m_hitPoints <= 0.0f)
      Kill(from);
  }

  void CombatController::OnHit(GameObject *self, GameObject *other)
  {
    if (!self || !other)
      return;
    if (auto *bullet = other->GetComponent<Bullet_Default>(EComponent::Bullet_Default))
    {
      int damage = bullet->m_damage;
      int from = bullet->m_ownerPlayer;
      float amount = static_cast<float>(damage);
      // A projectile never bypasses the shield, and a player's own shots never hurt it.
      if (!Invulnerable() && from != m_playerNumber && amount >= 0.0f)
      {
        DamageThroughShields(amount);
        LogDamage(amount, from);
        if (m_hitPoints <= 0.0f)
          Kill(from);
      }
      // From here on the sound and hit effect play even when the damage was refused.
      GameSpace *space = self->m_space;
      Combat::PlayOneShot(self, "hit1", 1.0f);
      // The position is copied out before CreateObject, which may move existing components.
      // Without a Transform it stays at the origin.
      Vec3 at(0, 0, 0);
      if (auto *transform = self->GetComponent<Transform>(EComponent::Transform))
        at = transform->GetTranslation();
      float dx = static_cast<float>(RandomInt(-25, 25));
      float dy = static_cast<float>(RandomInt(-25, 25));
      if (space)
        if (GameObject *hit = space->CreateObject("hit"))
          if (auto *transform = hit->GetComponent<Transform>(EComponent::Transform))
            transform->SetTranslation(at + Vec3(dx, dy, -1.0f));
    }
    else if (other->HasComponentOfType(EComponent::Grinder))
    {
      // Hazards have no player behind them and pass -1 as the attacker.
      TakeDamage(5.0f, -1, false, false);
    }
    else if (other->HasComponentOfType(EComponent::Asteroid))
    {
      // Against a full shield of 150, three such hits without a recharge bring it to exactly 0
      // with the 50 hit points intact; the fourth kills.
      TakeDamage(50.0f, -1, false, false);
    }
  }

  void CombatController::Kill(int killer)
  {
    // The first killer stands: later calls change neither m_killer nor the log.
    if (m_dead)
      return;
    m_hitPoints = 0.0f;
    m_shields = 0.0f;
    Trace(TRACE_DEBUG, "Player %d has been killed by player %d", m_playerNumber, killer);
    m_killer = killer;
    m_dead = true;
  }

  void CombatController::Update(GameObject *owner, float dt)
  {
    if (!owner)
      return;
    // A dead player gets no recharge, light or weapon update. The events go out on each Update
    // made while m_dead is set.
    if (m_dead)
    {
      SendDeathEvents(owner);
      return;
    }
    GameSpace *space = owner->m_space;
    Handle self = owner->m_self;
    if (m_shieldDamaged)
    {
      // The delay runs until the timer drops below zero, and that crossing fires the sound and
      // event once. Refilling starts on the next update: at 30 per second, going from 60 to 150
      // takes 3 seconds.
      if (m_rechargeTimer >= 0.0f)
      {
        m_rechargeTimer -= dt;
        if (m_rechargeTimer < 0.0f)
        {
          PlayRechargingSound(owner);
          owner->GetHooks().Call(Events::ShieldsRecharging);
        }
      }
      else if (m_shields < m_maxShields)
      {
        // Only a recharge from below ends at the maximum: shields above it
        // (after a shield power-up) are left as they are, still damaged,
        // until a hit takes them under the maximum.
        m_shields += m_rechargeRate * dt;
        if (m_shields >= m_maxShields)
        {
          m_shields = m_maxShields;
          PlayRechargedSound(owner);
          owner->GetHooks().Call(Events::ShieldsRecharged);
        }
      }
    }
    else if (m_glowTimer > 0.0f)
    {
      m_glowTimer = std::max(0.0f, m_glowTimer - dt);
    }
    // A handler may have moved the pools.
    owner = space ? space->GetObject(self) : owner;
    if (!owner)
      return;
    if (m_spawnInvulnerableTimer > 0.0f)
    {
      // Ends spawn protection alone; m_invulnerable is a separate flag that Update does not touch.
      m_spawnInvulnerableTimer -= dt;
      if (m_spawnInvulnerableTimer < 0.0f)
        m_spawnInvulnerable = false;
    }
    UpdateShieldLight(owner, dt);
    if (m_weapon)
      m_weapon->Update(dt);
  }

  void CombatController::SendDeathEvents(GameObject *owner)
  {
    GameSpace *space = owner->m_space;
    // Everything the second event needs is copied first, since a PlayerKilled handler may move or
    // destroy the player.
    int player = m_playerNumber;
    int killer = m_killer;
    owner->GetHooks().Call(Events::PlayerKilled, killer);
    // The death and kill records are the match's chip controller's to send:
    // it counts only the deaths and kills of a round in play.
    if (space)
      space->GetHooks().Call(Events::PlayerDied, player, killer);
  }

  void CombatController::UpdateShieldLight(GameObject *owner, float dt)
  {
    if (!owner->HasComponentOfType(EComponent::SpineLight))
      return;
    // The exact comparison works because a broken shield is set to 0.0f, not left near it. The
    // first refill step leaves this branch and ends the blinking.
    if (m_shieldDamaged && m_shields == 0.0f)
    {
      m_blinkTimer -= dt;
      if (m_blinkTimer <= 0.0f)
      {
        m_lightColor = m_brokenShieldColor;
        m_lightOn = !m_lightOn;
        m_blinkTimer = 0.1f;
        // Drops a leftover hit flash, which would otherwise show once the shield starts to refill.
        m_hitFlashTimer = 0.0f;
      }
    }
    else if (m_shieldDamaged)
    {
      if (m_hitFlashTimer > 0.0f)
      {
        m_hitFlashTimer -= dt;
        m_lightColor = s_hitFlashColor;
      }
      else
      {
        // A maximum of zero would divide by zero. Shields can exceed the maximum after a power-up,
        // 350 / 150 for example, so the level is clamped to 1 before blending.
        float level = m_maxShields > 0.0f ? m_shields / m_maxShields : 0.0f;
        m_lightColor = LerpColor3(s_emptyColor, s_halfColor, s_fullColor, std::clamp(level, 0.0f, 1.0f));
      }
      m_lightOn = true;
    }
    else if (m_glowTimer > 0.0f)
    {
      m_glowTimer = std::max(0.0f, m_glowTimer - dt);
      // Full colour holds while the timer is at 3 or more, then fades: 1.5 is halfway to the faded
      // colour. At zero the light goes off.
      if (m_glowTimer < 3.0f)
        m_lightColor = LerpColor(s_fadedColor, s_fullColor, m_glowTimer / 3.0f);
      else
        m_lightColor = s_fullColor;
      m_lightOn = true;
      if (m_glowTimer <= 0.0f)
        m_lightOn = false;
    }
    ApplyShieldLight(owner);
  }

  void CombatController::ApplyShieldLight(GameObject *owner)
  {
    auto *light = owner ? owner->GetComponent<SpineLight>(EComponent::SpineLight) : nullptr;
    if (!light)
      return;
    // The fourth colour component, the intensity, travels in the alpha field.
    LightColor shown;
    shown.r = m_lightColor.x;
    shown.g = m_lightColor.y;
    shown.b = m_lightColor.z;
    shown.a = m_lightColor.w;
    light->SetColor(shown);
    light->SetOn(m_lightOn);
  }

  void CombatController::PlayRechargingSound(GameObject *owner) { Combat::PlayOneShot(owner, m_rechargingSound, 1.0f); }

  // Does more than play a sound: clearing m_shieldDamaged is what stops the recharge in Update,
  // and the timer of 6 starts the glow.
  void CombatController::PlayRechargedSound(GameObject *owner)
  {
    Combat::PlayOneShot(owner, m_rechargedSound, 1.0f);
    m_glowTimer = 6.0f;
    m_shieldDamaged = false;
  }

  void CombatController::GiveDoubleDamage()
  {
    // Without a weapon the upgrade is not marked as granted, so a later call can still succeed.
    if (m_doubleDamageGranted || !m_weapon)
      return;
    m_doubleDamageGranted = true;
    // Comes on top of the doubling in SetWeapon: a base damage of 10 is 20 in hand and 40 after
    // this.
    m_weapon->m_damage *= 2;
  }

  void CombatController::GiveExplosiveBullets()
  {
    if (m_explosiveBulletsGranted || !m_weapon)
      return;
    // SetWeapon reads this flag, so weapons picked up later are explosive too.
    m_explosiveBulletsGranted = true;
    m_weapon->m_explosive = true;
  }
}
