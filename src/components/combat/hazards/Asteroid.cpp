/*
 * Lowers rocks and missiles along z by a step per update and ends each fall in an explosion at the
 * floor. Both classes take the step and the collision height from Falling; the asteroid adds a
 * warning circle that follows beneath it, a size that grows on the way down and a chance of items.
 * Spawning may move component pools, so what is needed after a spawn is held in local handles and
 * looked up again.
 */
#include "components/combat/hazards/Asteroid.h"

#include "components/combat/CombatAccess.h"
#include "components/physics/RigidBody.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"

namespace Framework
{
  using Combat::Resolve;

  namespace
  {
    // Called on every frame of a fall, so the body stays in NonCollide above z = 5 and is in
    // Resolve from there down.
    void SetGroup(GameSpace *space, Handle body, float z)
    {
      if (RigidBody *collider = Resolve<RigidBody>(space, body))
        collider->SetCollisionGroup(Falling::Collides(z) ? "Resolve" : "NonCollide");
    }
  }

  void Asteroid::Initialize()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_body = owner->GetComponentHandle(EComponent::CircleCollider);
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&Asteroid::OnLogicUpdate>());
    m_space->GetHooks().Connect(Events::RoundOver, m_self, BindFunction<&Asteroid::OnRoundOver>());
  }

  void Asteroid::Remove()
  {
    m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
    m_space->GetHooks().Disconnect(Events::RoundOver, m_self);
  }

  void Asteroid::OnLogicUpdate(float)
  {
    if (!Combat::OwnerAlive(this))
      return;
    if (m_warningMade)
      return Fall();
    m_warningMade = true;
    GameSpace *space = m_space;
    Handle self = m_self;
    Handle warning = Handle::null;
    if (GameObject *made = Combat::Spawn(space, "red_circle_warning", Vec3()))
      warning = made->m_self;
    // Creating the warning may have moved this component's pool.
    if (Asteroid *me = Resolve<Asteroid>(space, self))
    {
      me->m_warning = warning;
      me->Fall();
    }
  }

  void Asteroid::Fall()
  {
    GameSpace *space = m_space;
    Transform *transform = Resolve<Transform>(space, m_transform);
    if (!transform)
      return;
    Vec3 position = transform->GetTranslation();
    if (Transform *warning = Combat::TransformOf(Resolve<GameObject>(space, m_warning)))
      warning->SetTranslation(Vec3(position.x, position.y, 0.0f));
    position.z = Falling::Step(position.z);
    transform->SetTranslation(position);
    // Higher up the scale is 10 / z, which gives 0.2 at z = 50 and about 1.67 at z = 6, before the
    // jump to 2.5 at 5 and below. Testing the low heights first also keeps a z of zero out of the
    // division.
    if (Falling::Collides(position.z))
      transform->SetScale(Vec3(2.5f, 2.5f, 2.0f));
    else
      transform->SetScale(Vec3(10.0f / position.z, 10.0f / position.z, 1.0f));
    SetGroup(space, m_body, position.z);
    if (position.z > 0.0f)
      return;
    // Both handles are copied before the explosion is spawned, because the spawn and the item
    // event may move this component. No member is read after this point.
    Handle warning = m_warning;
    Handle owner = m_owner;
    Combat::Spawn(space, "explosion", position);
    if (RandomInt(0, 2) == 0)
      space->GetHooks().Call(Events::SpawnItemSet, position);
    if (GameObject *object = Resolve<GameObject>(space, warning))
      object->Destroy();
    if (GameObject *object = Resolve<GameObject>(space, owner))
      object->Destroy();
  }

  void Asteroid::OnRoundOver()
  {
    // The circle is an object of its own, so it is destroyed along with the rock; neither an
    // explosion nor items follow here.
    if (GameObject *warning = Resolve<GameObject>(m_space, m_warning))
      warning->Destroy();
    if (GameObject *owner = GetOwner())
      owner->Destroy();
  }

  void SaucerMissile::Initialize()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_body = owner->GetComponentHandle(EComponent::CircleCollider);
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&SaucerMissile::OnLogicUpdate>());
  }

  void SaucerMissile::Remove() { m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self); }

  void SaucerMissile::OnLogicUpdate(float)
  {
    if (!Combat::OwnerAlive(this))
      return;
    GameSpace *space = m_space;
    Transform *transform = Resolve<Transform>(space, m_transform);
    if (!transform)
      return;
    Vec3 position = transform->GetTranslation();
    position.z = Falling::Step(position.z);
    transform->SetTranslation(position);
    // Unlike the asteroid, the missile keeps one size throughout its fall.
    if (position.z >= 0.0f)
      transform->SetScale(Vec3(1.0f, 1.0f, 1.0f));
    SetGroup(space, m_body, position.z);
    if (position.z > 0.0f)
      return;
    Handle owner = m_owner;
    Combat::Spawn(space, "explosion", position);
    if (GameObject *object = Resolve<GameObject>(space, owner))
      object->Destroy();
  }
}
