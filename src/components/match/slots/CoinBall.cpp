/*
 * Turns the damage a floating ball takes into coins. OnCollision only lowers hitPoints; the next
 * LogicUpdate compares them with countedHitPoints, calls SpawnCoinsEx for the difference and
 * bursts the ball once the points are below zero. Hook calls may move or remove this component, so
 * LogicUpdate and Burst keep the space and their own handle in locals and look the ball up again
 * afterwards.
 */
#include "components/match/slots/CoinBall.h"

#include "components/combat/weapons/Bullet_Default.h"
#include "components/physics/RigidBody.h"
#include "components/transform/Transform.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  void CoinBall::Initialize()
  {
    if (!m_space)
      return;
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&CoinBall::LogicUpdate>());
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    owner->GetHooks().Connect(Events::OnCollision, m_self, BindFunction<&CoinBall::OnCollision>());
    transform = owner->GetComponentHandle(EComponent::Transform);
    collider = owner->GetComponentHandle(EComponent::CircleCollider);
    // The vertical speed is drawn first.
    int vy = RandomInt(-100, 100);
    int vx = RandomInt(-100, 100);
    if (RigidBody *body = m_space->GetHandles().GetAs<RigidBody>(collider))
    {
      body->SetGravityOff();
      body->SetVelocity(Vec3(static_cast<float>(vx), static_cast<float>(vy), 0.0f));
    }
  }

  void CoinBall::Remove()
  {
    if (m_space)
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
  }

  void CoinBall::OnCollision(Handle other, void *)
  {
    GameObject *object = m_space ? m_space->GetObject(other) : nullptr;
    if (!object)
      return;
    if (Bullet_Default *bullet = object->GetComponent<Bullet_Default>(EComponent::Bullet_Default))
      hitPoints -= bullet->m_damage;
  }

  void CoinBall::Burst()
  {
    if (burst)
      return;
    // Set before the hook call, so that a LogicUpdate or Burst reached from a handler returns
    // early and the ten coins come once.
    burst = true;
    GameSpace *space = m_space;
    Handle self = m_self;
    Transform *place = space->GetHandles().GetAs<Transform>(transform);
    Vec3 at = place ? place->GetTranslation() : Vec3();
    space->GetHooks().Call(Events::SpawnCoinsEx, at, BURST_COINS);
    if (CoinBall *again = space->GetHandles().GetAs<CoinBall>(self))
      if (GameObject *owner = again->GetOwner())
        owner->Destroy();
  }

  void CoinBall::LogicUpdate(float)
  {
    GameSpace *space = m_space;
    Handle self = m_self;
    if (!space || burst)
      return;
    Transform *place = space->GetHandles().GetAs<Transform>(transform);
    if (!place)
      return;
    if (hitPoints < countedHitPoints)
    {
      // A loss below twelve knocks out nothing and is not carried over.
      int coins = (countedHitPoints - hitPoints) / DAMAGE_PER_COIN;
      // Falling from 60 to 30 gives 30 / 12 = 2 coins, and the odd 6 are dropped because the count
      // is set to 30. Both this and alive are written before the hook call, which may move the
      // component.
      countedHitPoints = hitPoints;
      // Exactly 0 hit points still counts as alive.
      if (hitPoints < 0)
        alive = false;
      space->GetHooks().Call(Events::SpawnCoinsEx, place->GetTranslation(), coins);
    }
    CoinBall *ball = space->GetHandles().GetAs<CoinBall>(self);
    if (!ball)
      return;
    if (!ball->alive)
    {
      ball->Burst();
      return;
    }
    place = space->GetHandles().GetAs<Transform>(ball->transform);
    if (!place)
      return;
    Vec3 position = place->GetTranslation();
    // The step is per update and not scaled by time; a ball at 1 ends at -1 and then stays there.
    if (position.z > 0.0f)
    {
      position.z -= 2.0f;
      place->SetTranslation(position);
    }
    if (position.x > 1010.0f || position.x < -1010.0f || position.y > 600.0f || position.y < -600.0f)
      if (GameObject *owner = ball->GetOwner())
        owner->Destroy();
  }
}
