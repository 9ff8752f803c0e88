/*
 * Hurts players who touch a circular collider and can shrink that circle to nothing. Collision
 * events on the owner deal the damage, while the logic update sets up the collider on its first
 * run and then works the radius down. The owning player's number arrives by an event and is passed
 * on with each hit.
 */
#include "components/combat/hazards/AOEDamage.h"

#include "components/combat/CombatAccess.h"
#include "components/combat/players/PlayerController.h"
#include "components/physics/RigidBody.h"
#include "modules/functionbinding/Function.h"

namespace Framework
{
  namespace
  {
    // Damage is dealt once per physics step of contact.
    constexpr float FIXED_STEP = 0.0167f;
  }

  void AOEDamage::Initialize()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&AOEDamage::OnLogicUpdate>());
    owner->GetHooks().Connect(Events::SetPlayerOwner, m_self, BindFunction<&AOEDamage::OnSetPlayerOwner>());
    owner->GetHooks().Connect(Events::OnCollision, m_self, BindFunction<&AOEDamage::OnCollision>());
  }

  void AOEDamage::Remove() { m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self); }

  void AOEDamage::OnSetPlayerOwner(int player) { m_ownerPlayer = player; }

  void AOEDamage::OnLogicUpdate(float dt)
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    RigidBody *circle = Combat::BodyOf(owner, EComponent::CircleCollider);
    if (m_firstFrame)
    {
      if (circle)
      {
        circle->SetCollisionGroup("PlayerHitOnly");
        circle->SetWidth(m_radius);
      }
      m_firstFrame = false;
      if (m_shrinks)
      {
        // A shrink time of zero or less becomes one frame, which avoids dividing by zero. With the
        // defaults the rate is 30 / 0.2 = 150 units per second.
        if (m_shrinkTime <= 0.0f)
          m_shrinkTime = dt;
        m_shrinkRate = m_shrinkTime > 0.0f ? m_radius / m_shrinkTime : 0.0f;
      }
    }
    if (!m_shrinks)
      return;
    m_shrinkDelay -= dt;
    if (m_shrinkDelay >= 0.0f)
      return;
    m_radius -= m_shrinkRate * dt;
    if (!circle)
      return;
    if (m_radius >= 0.0f)
    {
      circle->SetWidth(m_radius);
      return;
    }
    Combat::UnlinkFromBody(Combat::TransformOf(owner));
    owner->RemoveComponent(EComponent::CircleCollider);
    // With this cleared, later updates stop before the shrinking code, so the collider is removed
    // just once while the component itself stays.
    m_shrinks = false;
    owner->GetHooks().Disconnect(Events::OnCollision, m_self);
  }

  void AOEDamage::OnCollision(Handle other, void *)
  {
    GameObject *object = m_space->GetObject(other);
    // At the default 10 per second, each reported contact costs 10 * 0.0167 = 0.167.
    if (PlayerController *player = PlayerController::OfObject(object))
      player->m_combat.TakeDamage(m_damagePerSecond * FIXED_STEP, m_ownerPlayer, true, false);
  }
}
