#pragma once

#include "engine/math/Vec4.h"
#include "modules/meta/Enums.h"

namespace Framework
{
  class GameObject;

  // The few things the combat components change on an effect object's
  // drawing siblings: a sprite's alpha, a point light's intensity, whether
  // its particles spawn. Each answers false or does nothing when the object
  // lacks that sibling.
  namespace EffectVisuals
  {
    // type: Sprite or AniSprite.
    bool GetAlpha(GameObject *object, EComponent type, float &alpha);
    void SetAlpha(GameObject *object, EComponent type, float alpha);
    // The sprite's source rectangle across: u0 moves by du, u1 := u0 + span.
    void ScrollSprite(GameObject *object, float du, float span);

    bool HasLight(GameObject *object);
    float GetLightIntensity(GameObject *object);
    void SetLightIntensity(GameObject *object, float intensity);

    bool HasBasicParticles(GameObject *object);
    // Through SetActive (a later SetActive(true) spawns at once).
    void SetBasicParticlesActive(GameObject *object, bool active);
    // The active flag alone, as the followers switch it.
    void ClearBasicParticlesFlag(GameObject *object);

    void SetCircleEmitterSpawning(GameObject *object, bool spawning);
    void ClearParticles(GameObject *object);
    // The saucer's beam: emitter parented and spawning the saucer's height,
    // particles falling from that height, coloured like the saucer.
    void SetUpBeam(GameObject *object, float height, const Vec4 &color);
  }
}
