/*
 * Drives a platform vertically by setting its body's velocity to 100 up or down on every update,
 * and destroys the object once it is too far above or below the arena. The direction flag is read
 * each time, so a change to it turns the platform at the next update.
 */
#include "components/combat/hazards/ElevatorPlat.h"

#include "components/combat/CombatAccess.h"
#include "components/physics/RigidBody.h"
#include "modules/functionbinding/Function.h"

namespace Framework
{
  using Combat::Resolve;

  void ElevatorPlat::Initialize()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_body = owner->GetComponentHandle(EComponent::BoxCollider);
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&ElevatorPlat::OnLogicUpdate>());
    owner->GetHooks().Connect(Events::OnCollision, m_self, BindFunction<&ElevatorPlat::OnCollision>());
  }

  void ElevatorPlat::Remove()
  {
    m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
    if (GameObject *owner = GetOwner())
      owner->GetHooks().Disconnect(Events::OnCollision, m_self);
  }

  void ElevatorPlat::OnLogicUpdate(float)
  {
    Transform *transform = Resolve<Transform>(m_space, m_transform);
    // The huge first bound in effect switches off the sideways test, leaving the limit of 600 on
    // y.
    if (transform && Combat::Outside(transform->GetTranslation(), 1.0e30f, 600.0f))
      if (GameObject *owner = GetOwner())
        owner->Destroy();
    if (RigidBody *body = Resolve<RigidBody>(m_space, m_body))
      body->SetVelocity(Vec3(0.0f, direction ? 100.0f : -100.0f, 0.0f));
  }

  void ElevatorPlat::OnCollision(Handle, void *) {}
}
