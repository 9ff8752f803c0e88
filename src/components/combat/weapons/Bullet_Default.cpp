/*
 * Carries a projectile from launch to removal through two events. A collision, which arrives
 * inside the physics step, only marks the hit and strips the body and visuals; the following logic
 * update announces the impact, spawns any explosion and then destroys the object or lets it fade.
 * m_hitPending passes the hit from one to the other, and m_struck keeps the stripping to a single
 * run.
 */
#include "components/combat/weapons/Bullet_Default.h"

#include "components/combat/CombatAccess.h"
#include "components/combat/effects/EffectVisuals.h"
#include "components/physics/RigidBody.h"
#include "modules/functionbinding/Function.h"

namespace Framework
{
  using Combat::Resolve;

  void Bullet_Default::Initialize()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&Bullet_Default::OnLogicUpdate>());
    owner->GetHooks().Connect(Events::OnCollision, m_self, BindFunction<&Bullet_Default::OnCollision>());
    // Without gravity the shot keeps the straight line it was launched on.
    if (RigidBody *body = Combat::BodyOf(owner, EComponent::CircleCollider))
      body->SetGravityOff();
  }

  void Bullet_Default::Remove()
  {
    // This hook belongs to the space, not to the owner, so it is removed even when the owner can
    // no longer be found.
    m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
    if (GameObject *owner = GetOwner())
      owner->GetHooks().Disconnect(Events::OnCollision, m_self);
  }

  void Bullet_Default::OnCollision(Handle other, void *)
  {
    // Projectiles pass through projectiles and pickups.
    if (GameObject *object = m_space->GetObject(other))
      if (object->HasComponentOfType(EComponent::Bullet_Default) ||
          object->HasComponentOfType(EComponent::WeaponPickup) ||
          object->HasComponentOfType(EComponent::PowerupPickup))
        return;
    m_hitPending = true;
    // Only a projectile with a positive fade time lingers; one with 0 is destroyed by the update
    // that handles its hit.
    if (fadeTime > 0.0f && !m_fading)
      m_fading = true;
    if (!m_struck)
      Strike();
  }

  void Bullet_Default::Strike()
  {
    m_struck = true;
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    // The transform is released before its body is removed, because the next update still reads
    // the impact position from it.
    Combat::UnlinkFromBody(Resolve<Transform>(m_space, m_transform));
    // The body goes inside the physics step that reported the contact; the
    // physics world defers removing it until the step is over.
    owner->RemoveComponent(EComponent::CircleCollider);
    owner->RemoveComponent(EComponent::Sprite);
    owner->RemoveComponent(EComponent::ParticleCircleEmitter);
    owner->RemoveComponent(EComponent::ParticleBoxEmitter);
    if (EffectVisuals::HasBasicParticles(owner))
      EffectVisuals::SetBasicParticlesActive(owner, false);
    // A fade time of 0 puts the light out within the next frame instead of
    // dividing by zero.
    if (EffectVisuals::HasLight(owner))
      lightFade = EffectVisuals::GetLightIntensity(owner) / (lightFade > 0.0f ? lightFade : 0.0167f);
  }

  void Bullet_Default::OnLogicUpdate(float dt)
  {
    if (!Combat::OwnerAlive(this))
      return;
    GameSpace *space = m_space;
    Handle self = m_self;
    GameObject *owner = GetOwner();
    Transform *transform = Resolve<Transform>(space, m_transform);
    if (!owner || !transform)
      return;
    Vec3 position = transform->GetTranslation();
    // Leaving the field destroys the projectile without a BulletImpact, so no impact effect
    // appears.
    if (Combat::Outside(position, 1000.0f, 700.0f))
    {
      owner->Destroy();
      return;
    }
    if (m_hitPending)
    {
      // Listeners to the impact may create objects and move this component, so what is needed
      // afterwards is copied first. From the call on, members are reached through me, not this.
      Handle ownerHandle = m_owner;
      bool explosive = m_explosive;
      owner->GetHooks().Call(Events::BulletImpact, m_ownerPlayer);
      if (explosive)
        Combat::Spawn(space, "miniExplosion", position);
      // The impact's effects may have moved the pools.
      Bullet_Default *me = Resolve<Bullet_Default>(space, self);
      owner = Resolve<GameObject>(space, ownerHandle);
      if (!me || !owner)
        return;
      if (me->fadeTime <= 0.0f)
      {
        owner->Destroy();
        return;
      }
      // Cleared so that the impact is announced once while the projectile fades.
      me->m_hitPending = false;
      return me->AfterImpact(dt);
    }
    AfterImpact(dt);
  }

  void Bullet_Default::AfterImpact(float dt)
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    // Once fading, the projectile ignores ttl and lives by fadeTime alone.
    if (m_fading)
    {
      fadeTime -= dt;
      if (EffectVisuals::HasLight(owner))
      {
        // Here lightFade is already a rate: a light of 2 with a fade of 0.5 s gave 4 per second,
        // so a frame of 0.1 s takes off 0.4.
        float intensity = EffectVisuals::GetLightIntensity(owner) - lightFade * dt;
        EffectVisuals::SetLightIntensity(owner, intensity);
        if (intensity <= 0.0f)
          owner->RemoveComponent(EComponent::PointLight);
      }
      if (fadeTime < 0.0f)
        owner->Destroy();
      return;
    }
    if (limitedLife)
    {
      // The default 0.375 s lasts 23 frames of 1/60 s.
      ttl -= dt;
      if (ttl <= 0.0f)
        owner->Destroy();
    }
  }
}
