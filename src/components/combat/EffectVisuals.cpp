#include "components/combat/EffectVisuals.h"

#include "types/object/GameObject.h"

namespace Framework::EffectVisuals
{
  bool GetAlpha(GameObject *object, EComponent type, float &alpha)
  {
    (void)object;
    (void)type;
    (void)alpha;
    return false;
  }

  void SetAlpha(GameObject *object, EComponent type, float alpha)
  {
    (void)object;
    (void)type;
    (void)alpha;
  }

  void ScrollSprite(GameObject *object, float du, float span)
  {
    (void)object;
    (void)du;
    (void)span;
  }

  bool HasLight(GameObject *object) { return object && object->HasComponentOfType(EComponent::PointLight); }

  float GetLightIntensity(GameObject *object)
  {
    (void)object;
    return 0.0f;
  }

  void SetLightIntensity(GameObject *object, float intensity)
  {
    (void)object;
    (void)intensity;
  }

  bool HasBasicParticles(GameObject *object)
  {
    return object && object->HasComponentOfType(EComponent::BasicParticleSystem);
  }

  void SetBasicParticlesActive(GameObject *object, bool active)
  {
    (void)object;
    (void)active;
  }

  void ClearBasicParticlesFlag(GameObject *object) { (void)object; }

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
