/*
 * Runs a power-up lying in the arena, from its set-up to the moment it is taken or cleared away.
 * Initialize settles the kind first, because the choice of collider depends on it, then hooks the
 * pickup to its space's updates and clean-up event and to its owner's collisions. When m_life
 * reports a landing, the body changes collision group. A touching player is given a new power-up
 * and the pickup's object is destroyed.
 */
#include "components/combat/pickups/PowerupPickup.h"

#include "components/combat/CombatAccess.h"
#include "components/combat/players/PlayerController.h"
#include "components/combat/pickups/PowerUp.h"
#include "components/physics/RigidBody.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"

namespace Framework
{
  // Kind 4 has a name in the power-up table but is turned into a coin here, as is -1.
  int PowerupPickup::KindFor(int powerNum) { return powerNum >= 0 && powerNum <= 3 ? powerNum : 2; }

  void PowerupPickup::Initialize()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    m_kind = KindFor(powerNum);
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&PowerupPickup::OnLogicUpdate>());
    m_space->GetHooks().Connect(Events::DestroyPickups, m_self, BindFunction<&PowerupPickup::OnDestroyPickups>());
    owner->GetHooks().Connect(Events::OnCollision, m_self, BindFunction<&PowerupPickup::OnCollision>());
    m_transform = owner->GetComponentHandle(EComponent::Transform);
    if (IsCoin())
    {
      // Coins are looked up by circle collider and the other kinds by box collider, here and in
      // OnLogicUpdate.
      if (RigidBody *body = Combat::BodyOf(owner, EComponent::CircleCollider))
      {
        float x = static_cast<float>(RandomInt(-500, 500));
        float y = static_cast<float>(RandomInt(-500, 500));
        body->SetVelocity(Vec3(x, y, 0.0f));
        body->SetGravityOff();
      }
    }
    else if (RigidBody *body = Combat::BodyOf(owner, EComponent::BoxCollider))
    {
      body->SetGravityOff();
    }
    // The object's name decides the sprite component, not the kind, so a coin on an object with
    // another name uses the plain Sprite.
    m_sprite = owner->GetComponentHandle(owner->GetName() == "CoinPickup" ? EComponent::AniSprite : EComponent::Sprite);
    m_life.Reset();
  }

  void PowerupPickup::Remove()
  {
    // Undoes the three connections made in Initialize; a hook added there needs its match here.
    m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
    m_space->GetHooks().Disconnect(Events::DestroyPickups, m_self);
    if (GameObject *owner = GetOwner())
      owner->GetHooks().Disconnect(Events::OnCollision, m_self);
  }

  void PowerupPickup::OnLogicUpdate(float dt)
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    EComponent sprite = owner->GetName() == "CoinPickup" ? EComponent::AniSprite : EComponent::Sprite;
    bool landed = false;
    if (!m_life.Update(this, sprite, dt, 1.0f, 0.7f, landed) || !landed)
      return;
    if (IsCoin())
    {
      if (RigidBody *body = Combat::BodyOf(GetOwner(), EComponent::CircleCollider))
        body->SetCollisionGroup("Item");
    }
    else if (RigidBody *body = Combat::BodyOf(GetOwner(), EComponent::BoxCollider))
    {
      body->SetCollisionGroup("Collide");
    }
  }

  void PowerupPickup::OnDestroyPickups()
  {
    if (GameObject *owner = GetOwner())
      owner->Destroy();
  }

  void PowerupPickup::OnCollision(Handle other, void *)
  {
    GameObject *object = m_space->GetObject(other);
    PlayerController *player = PlayerController::OfObject(object);
    if (!player)
      return;
    // Space and owner handle are copied to locals because this component may itself have moved
    // once GivePowerUp returns, so no member is read after it.
    GameSpace *space = m_space;
    Handle owner = m_owner;
    // The new power-up passes to the player. If none could be made, the pickup is still destroyed.
    if (PowerUp *powerUp = PowerUps::Create(m_kind))
      player->GivePowerUp(powerUp);
    // Applying the power-up may have moved the pools.
    if (GameObject *pickup = space->GetObject(owner))
      pickup->Destroy();
  }
}
