/*
 * Leaves the object named in m_effect where a projectile hit, in answer to the BulletImpact event
 * Bullet_Default raises on their common owner, and passes the shooter's number on to it.
 */
#include "components/combat/weapons/ImpactEffect.h"

#include "components/combat/CombatAccess.h"
#include "modules/functionbinding/Function.h"
#include "engine/debug/RepeatedLines.h"

namespace Framework
{
  void ImpactEffect::Initialize()
  {
    if (GameObject *owner = GetOwner())
      owner->GetHooks().Connect(Events::BulletImpact, m_self, BindFunction<&ImpactEffect::OnBulletImpact>());
  }

  void ImpactEffect::Remove()
  {
    if (GameObject *owner = GetOwner())
      owner->GetHooks().Disconnect(Events::BulletImpact, m_self);
  }

  void ImpactEffect::OnBulletImpact(int ownerPlayer)
  {
    if (m_effect.empty())
      return;
    // Creating the effect may move this component, so the space, position and name are held in
    // locals beforehand.
    GameSpace *space = m_space;
    Vec3 position;
    if (Transform *transform = Combat::TransformOf(GetOwner()))
      position = transform->GetTranslation();
    std::string effect = m_effect;
    GameObject *made = space->CreateObject(effect.c_str());
    if (!made)
    {
      // Every bullet that hits asks again.
      if (TakeRepeatedLine(TRACE_WARNING, "Cannot create the impact effect", effect))
        Trace(TRACE_WARNING, "Cannot create the impact effect \"%s\"", effect.c_str());
      return;
    }
    // Listeners to SetPlayerOwner may create objects too, so the effect is looked up again before
    // it is placed.
    Handle madeHandle = made->m_self;
    made->GetHooks().Call(Events::SetPlayerOwner, ownerPlayer);
    if (Transform *transform = Combat::TransformOf(space->GetObject(madeHandle)))
      transform->SetTranslation(position);
  }
}
