/*
 * Gives combat code access to an effect object's sprite alpha, light intensity and particle
 * switches. Each working call looks its component up afresh through the helpers in the unnamed
 * namespace, which turn a null object or an absent component into nullptr. Getters then answer
 * false or zero and setters do nothing, so callers need no checks of their own. No state is kept
 * between calls, and the last three functions have empty bodies.
 */
#include "components/combat/EffectVisuals.h"

#include "components/graphics/BasicParticleSystem.h"
#include "components/graphics/PointLight.h"
#include "components/graphics/Sprite.h"
#include "types/object/GameObject.h"

namespace Framework::EffectVisuals
{
  namespace
  {
    // An AniSprite is a Sprite with frames, so both answer as a Sprite.
    Sprite *SpriteOf(GameObject *object, EComponent type)
    {
      // Other types are refused before the lookup, since whatever it finds is handled as a Sprite
      // from here on.
      if (!object || (type != EComponent::Sprite && type != EComponent::AniSprite))
        return nullptr;
      return object->GetComponent<Sprite>(type);
    }

    PointLight *LightOf(GameObject *object)
    {
      return object ? object->GetComponent<PointLight>(EComponent::PointLight) : nullptr;
    }

    BasicParticleSystem *ParticlesOf(GameObject *object)
    {
      return object ? object->GetComponent<BasicParticleSystem>(EComponent::BasicParticleSystem) : nullptr;
    }
  }

  bool GetAlpha(GameObject *object, EComponent type, float &alpha)
  {
    Sprite *sprite = SpriteOf(object, type);
    if (!sprite)
      return false;
    // Written only on success, so the caller's variable keeps its old value when the answer is
    // false.
    alpha = sprite->Color.w;
    return true;
  }

  void SetAlpha(GameObject *object, EComponent type, float alpha)
  {
    if (Sprite *sprite = SpriteOf(object, type))
      sprite->Color.w = alpha;
  }

  void ScrollSprite(GameObject *object, float du, float span)
  {
    if (Sprite *sprite = SpriteOf(object, EComponent::Sprite))
    {
      sprite->m_u0 += du;
      // Derived from the moved left edge so the width stays at span: from u0 0.2, du 0.01 and span
      // 5 give 0.21 and 5.21.
      sprite->m_u1 = sprite->m_u0 + span;
    }
  }

  bool HasLight(GameObject *object) { return LightOf(object) != nullptr; }

  float GetLightIntensity(GameObject *object)
  {
    PointLight *light = LightOf(object);
    // Zero also stands for an absent light; HasLight tells the two apart.
    return light ? light->m_brightness.a : 0.0f;
  }

  void SetLightIntensity(GameObject *object, float intensity)
  {
    if (PointLight *light = LightOf(object))
      light->m_brightness.a = intensity;
  }

  bool HasBasicParticles(GameObject *object) { return ParticlesOf(object) != nullptr; }

  void SetBasicParticlesActive(GameObject *object, bool active)
  {
    if (BasicParticleSystem *particles = ParticlesOf(object))
      particles->SetActive(active);
  }

  void ClearBasicParticlesFlag(GameObject *object)
  {
    if (BasicParticleSystem *particles = ParticlesOf(object))
      particles->m_system.active = false;
  }

  // The particle system and its emitters are not part of the game yet: an
  // object cannot carry them, so there is nothing to switch.
  void SetCircleEmitterSpawning(GameObject *object, bool spawning)
  {
    (void)object;
    (void)spawning;
  }

  void ClearParticles(GameObject *object) { (void)object; }

  void SetUpBeam(GameObject *object, float height, const Vec4 &color)
  {
    (void)object;
    (void)height;
    (void)color;
  }
}
