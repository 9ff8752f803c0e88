/*
 * Carries out the changes combat components make to the sprite, light, particles and emitter
 * beside them on the same object. A small lookup helper per component returns nullptr for a null
 * object or an absent component, and the public functions build on these. Nothing is cached, so a
 * component added later is found by the next call. SetUpBeam is the one function that configures
 * two components together.
 */
#include "components/combat/effects/EffectVisuals.h"

#include "components/graphics/BasicParticleSystem.h"
#include "components/graphics/ParticleEmitters.h"
#include "components/graphics/ParticleSystem.h"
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
      // The type is checked first because the result is used as a Sprite; a light or an emitter
      // must not come back through this pointer.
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

    ParticleSystem *SystemOf(GameObject *object)
    {
      return object ? object->GetComponent<ParticleSystem>(EComponent::ParticleSystem) : nullptr;
    }

    ParticleCircleEmitter *CircleEmitterOf(GameObject *object)
    {
      return object ? object->GetComponent<ParticleCircleEmitter>(EComponent::ParticleCircleEmitter) : nullptr;
    }
  }

  bool GetAlpha(GameObject *object, EComponent type, float &alpha)
  {
    Sprite *sprite = SpriteOf(object, type);
    // On failure alpha is left untouched, so the caller has to look at the result before using it.
    if (!sprite)
      return false;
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
      // Recomputed from m_u0 rather than moved by du as well, so rounding cannot slowly change the
      // width and a new span takes effect at once.
      sprite->m_u1 = sprite->m_u0 + span;
    }
  }

  bool HasLight(GameObject *object) { return LightOf(object) != nullptr; }

  float GetLightIntensity(GameObject *object)
  {
    PointLight *light = LightOf(object);
    // An object without a light reads as dark, which lets callers do arithmetic on the result
    // without a check.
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
    // Writes the flag directly and does not go through SetActive, unlike the function above.
    if (BasicParticleSystem *particles = ParticlesOf(object))
      particles->m_system.active = false;
  }

  void SetCircleEmitterSpawning(GameObject *object, bool spawning)
  {
    if (ParticleCircleEmitter *emitter = CircleEmitterOf(object))
      emitter->SetSpawning(spawning);
  }

  void ClearParticles(GameObject *object)
  {
    if (ParticleSystem *system = SystemOf(object))
      system->ClearParticles();
  }

  void SetUpBeam(GameObject *object, float height, const Vec4 &color)
  {
    // Emitter and system are handled separately: either one is set up even if the other is absent.
    if (ParticleCircleEmitter *emitter = CircleEmitterOf(object))
    {
      emitter->SetSpawning(false);
      emitter->parentToOwner = true;
      // Particles start at the beam's full height, which the speed set below has to match.
      emitter->m_amount.m_startMin = height;
    }
    ParticleSystem *system = SystemOf(object);
    if (!system)
      return;
    // The emitter hands its parenting to the system when it starts; the
    // saucer may start after it, so the system is told here as well.
    if (CircleEmitterOf(object))
      system->m_parentToOwner = true;
    // The direction below runs purely along z, so z is switched on with it.
    system->m_useZ = true;
    const Vec3 down(0.0f, 0.0f, -1.0f);
    system->direction = {down, down, down, down};
    // Speed equals the height because the life is 1: at height 300 a particle moves at 300 for 1,
    // covering 300, the distance it started up. Changing the life alone would make the beam stop
    // short or overshoot.
    system->speed = {height, height, height, height};
    system->scale = {10.0f, 10.0f, 50.0f, 50.0f};
    system->particleLife = {1.0f, 1.0f};
    system->color = {color, color, color, color};
  }
}
