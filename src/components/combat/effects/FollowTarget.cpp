/*
 * Keeps effect objects on top of a target and removes them once following ends. The three
 * components share the same two stages: Follow copies the target's position on each update, then
 * Fade counts down and destroys the owner. They differ in what ends the first stage, a lost target
 * or also a time limit, and in how they switch the particles off. Following never resumes once it
 * has stopped.
 */
#include "components/combat/effects/FollowTarget.h"

#include "components/combat/CombatAccess.h"
#include "components/combat/effects/EffectVisuals.h"
#include "modules/functionbinding/Function.h"

namespace Framework
{
  using Combat::Resolve;

  namespace
  {
    // Copies the target's translation; false once the target is gone.
    bool Follow(GameSpace *space, Handle own, Handle target)
    {
      Transform *to = Resolve<Transform>(space, target);
      if (!to)
        return false;
      // An effect without its own Transform still counts as following, because only the target
      // decides the result.
      if (Transform *self = Resolve<Transform>(space, own))
        self->SetTranslation(to->GetTranslation());
      return true;
    }

    void Fade(GameComponent *component, float &fadeTime, float dt)
    {
      // fadeTime is a reference to the component's own member, so the countdown carries over
      // between updates.
      fadeTime -= dt;
      if (fadeTime <= 0.0f)
        if (GameObject *owner = component->GetOwner())
          owner->Destroy();
    }
  }

  void FollowTarget::Initialize()
  {
    if (GameObject *owner = GetOwner())
      m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&FollowTarget::OnLogicUpdate>());
  }

  void FollowTarget::Remove() { m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self); }

  void FollowTarget::OnLogicUpdate(float dt)
  {
    if (m_following)
    {
      m_following = Follow(m_space, m_transform, m_target);
      // The time limit runs only while the target exists and m_timed is set; otherwise only losing
      // the target ends the following.
      if (m_following && m_timed)
      {
        m_timer -= dt;
        if (m_timer <= 0.0f)
          m_following = false;
      }
      // Reached once, in the update where following stops, because the enclosing block is skipped
      // afterwards.
      if (!m_following)
        EffectVisuals::ClearBasicParticlesFlag(GetOwner());
    }
    // A second test instead of an else, so the fade already uses up this update's dt.
    if (!m_following)
      Fade(this, m_fadeTime, dt);
  }

  void JuggernautEffect::Initialize()
  {
    if (GameObject *owner = GetOwner())
      m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&JuggernautEffect::OnLogicUpdate>());
  }

  void JuggernautEffect::Remove() { m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self); }

  void JuggernautEffect::OnLogicUpdate(float dt)
  {
    if (m_following)
    {
      // No time limit here: the aura lasts as long as its target resolves, then fades for 0.1 by
      // default.
      m_following = Follow(m_space, m_transform, m_target);
      if (!m_following)
        EffectVisuals::ClearBasicParticlesFlag(GetOwner());
    }
    if (!m_following)
      Fade(this, m_fadeTime, dt);
  }

  void DashEffect::Initialize()
  {
    if (GameObject *owner = GetOwner())
      m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&DashEffect::OnLogicUpdate>());
  }

  void DashEffect::Remove() { m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self); }

  void DashEffect::OnLogicUpdate(float dt)
  {
    if (m_following)
    {
      m_following = Follow(m_space, m_transform, m_target);
      if (m_following)
      {
        m_elapsed += dt;
        // With the default fade of 0.5 as well, a dash effect lives for about 1.0 in all, or about
        // 0.5 if its target is gone at the first update.
        if (m_elapsed >= 0.5f)
          m_following = false;
      }
      if (!m_following)
        if (GameObject *owner = GetOwner(); EffectVisuals::HasBasicParticles(owner))
          EffectVisuals::SetBasicParticlesActive(owner, false);
    }
    if (!m_following)
      Fade(this, m_fadeTime, dt);
  }
}
