/*
 * Runs an explosion through two phases on one timer: a show phase, then a fade that ends with the
 * object destroyed. The update plays one random sound, then counts down; the first expiry or the
 * end of the animation calls StartFade, which hides the sprite, stops the particles and reloads
 * the timer. The second expiry destroys the owner.
 */
#include "components/combat/effects/Explosion.h"

#include "components/combat/CombatAccess.h"
#include "components/combat/effects/EffectVisuals.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"

namespace Framework
{
  namespace
  {
    const char *const s_sounds[] = {"explosion_00", "explosion_01", "explosion_02", "explosion_03",
                                    "death_explosion"};
  }

  void Explosion::Initialize()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    m_transform = owner->GetComponentHandle(EComponent::Transform);
    m_sprite = owner->GetComponentHandle(EComponent::AniSprite);
    m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&Explosion::OnLogicUpdate>());
    owner->GetHooks().Connect(Events::AnimEnd, m_self, BindFunction<&Explosion::OnAnimEnd>());
  }

  void Explosion::Remove()
  {
    // The space's hook goes first and without a condition, since the owner may no longer resolve
    // at this point.
    m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
    if (GameObject *owner = GetOwner())
      owner->GetHooks().Disconnect(Events::AnimEnd, m_self);
  }

  void Explosion::OnLogicUpdate(float dt)
  {
    if (!Combat::OwnerAlive(this))
      return;
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    if (!m_soundPlayed && owner->HasComponentOfType(EComponent::SoundEmitter))
    {
      // The range 0 to 4 covers the five names in s_sounds, so a longer list needs a higher upper
      // bound.
      Combat::PlayOneShot(owner, s_sounds[RandomInt(0, 4)], 0.7f);
      m_soundPlayed = true;
    }
    // The timer stands still while the animation decides; StartFade clears the flag, and the
    // countdown begins there.
    if (waitForAnim)
      return;
    timer -= dt;
    if (timer <= 0.0f)
    {
      if (m_fading)
        owner->Destroy();
      else
        StartFade();
      return;
    }
    if (EffectVisuals::HasLight(owner))
    {
      // m_fadeRate is zero by default, so the light normally holds its brightness until StartFade
      // sets a rate.
      float intensity = EffectVisuals::GetLightIntensity(owner) - m_fadeRate * dt;
      EffectVisuals::SetLightIntensity(owner, intensity < 0.0f ? 0.0f : intensity);
    }
  }

  void Explosion::OnAnimEnd() { StartFade(); }

  void Explosion::StartFade()
  {
    GameObject *owner = GetOwner();
    if (!owner)
      return;
    EffectVisuals::SetCircleEmitterSpawning(owner, false);
    EffectVisuals::SetBasicParticlesActive(owner, false);
    EffectVisuals::SetAlpha(owner, EComponent::AniSprite, 0.0f);
    m_fading = true;
    waitForAnim = false;
    // The extra 0.02 lets the light reach zero before the object goes. With a fade time of 2 and
    // intensity 3, the rate is 1.5, the light is out after 2 and the timer ends at 2.02.
    timer = lightFadeTime + 0.02f;
    // A fade time of zero would divide by zero, so the rate becomes 0 instead.
    if (EffectVisuals::HasLight(owner))
      m_fadeRate = lightFadeTime > 0.0f ? EffectVisuals::GetLightIntensity(owner) / lightFadeTime : 0.0f;
  }
}
