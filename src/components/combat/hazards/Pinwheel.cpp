/*
 * Rolls a platform across the arena by giving its body a fixed linear and angular velocity on
 * every update, and destroys the object once it is past either side. The sign is worked out each
 * time from the reversal flag, so that flag can still be set after initialisation.
 */
#include "components/combat/hazards/Pinwheel.h"

#include "components/combat/CombatAccess.h"
#include "components/physics/RigidBody.h"
#include "modules/functionbinding/Function.h"

namespace Framework
{
  using Combat::Resolve;

  void Pinwheel::Initialize()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_body = owner->GetComponentHandle(EComponent::BoxCollider);
    // This overwrites any velocity set earlier.
    m_velocity = Vec3(120.0f, 0.0f, 0.0f);
    if (RigidBody *body = Resolve<RigidBody>(m_space, m_body))
    {
      body->SetFriction(0.0f);
      // Walkable without the grip a snapping body would otherwise be given.
      body->m_snap = true;
    }
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&Pinwheel::OnLogicUpdate>());
  }

  void Pinwheel::Remove() { m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self); }

  void Pinwheel::OnLogicUpdate(float)
  {
    m_sign = m_reversed ? -1 : 1;
    float sign = static_cast<float>(m_sign);
    if (RigidBody *body = Resolve<RigidBody>(m_space, m_body))
    {
      body->SetVelocity(m_velocity * sign);
      // Spin and travel have opposite signs: 120 along x goes with -1, and -120 goes with 1.
      body->SetAngVelocity(-sign);
    }
    Transform *transform = Resolve<Transform>(m_space, m_transform);
    if (transform && Combat::Outside(transform->GetTranslation(), 1008.0f, 1.0e30f))
      if (GameObject *owner = GetOwner())
        owner->Destroy();
  }
}
