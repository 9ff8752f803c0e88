#include "components/combat/hazards/Grinder.h"

#include "components/combat/CombatAccess.h"
#include "components/physics/RigidBody.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"

namespace Framework
{
  using Combat::Resolve;

  void Grinder::Initialize()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_body = owner->GetComponentHandle(EComponent::BoxCollider);
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&Grinder::OnLogicUpdate>());
    owner->GetHooks().Connect(Events::OnCollision, m_self, BindFunction<&Grinder::OnCollision>());
  }

  void Grinder::Remove() { m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self); }

  void Grinder::OnLogicUpdate(float dt)
  {
    Transform *transform = Resolve<Transform>(m_space, m_transform);
    if (!transform)
      return;
    float rotation = transform->GetRotation() + 10.0f * dt;
    if (rotation > 6.283185307179586f)
      rotation = 0.0f;
    transform->SetRotation(rotation);
    if (Combat::Outside(transform->GetTranslation(), 1010.0f, 600.0f))
      if (GameObject *owner = GetOwner())
        owner->Destroy();
  }

  void Grinder::OnCollision(Handle other, void *)
  {
    // Only an object named exactly "Player" is shoved, and the player objects
    // are named after their collision groups, so the arena's own players are
    // not; the name is kept as it is for content that names an object so.
    GameObject *object = m_space->GetObject(other);
    if (!object || object->GetName() != "Player")
      return;
    Transform *transform = Resolve<Transform>(m_space, m_transform);
    RigidBody *body = Combat::BodyOf(object, EComponent::BoxCollider);
    if (!transform || !body)
      return;
    float x = static_cast<float>(RandomInt(-500, 500));
    float y = transform->GetTranslation().y > 0.0f ? -500.0f : 500.0f;
    body->AddVelocity(Vec3(x, y, 0.0f));
  }
}
