/*
 * Plain option records with their defaults, which BasicParticleSystem reads as it spawns and
 * draws. A rand value is the reach of a random spread to both sides of its partner: scale 32 with
 * randScale 8 gives 24 to 40.
 */
#pragma once

#include "engine/math/Vec2.h"

namespace Framework
{
  // The option groups of the basic particle system, each one group in the
  // editor's tweak bar.
  namespace BPartSys
  {
    struct BPSScaling
    {
      Vec2 scale{32.0f, 32.0f};
      Vec2 randScale{0.0f, 0.0f};
    };

    struct BPSRotation
    {
      float rotation = 0.0f;
      float randRotation = 0.0f;
    };

    struct BPSLife
    {
      float lifetime = 0.1f;
      float randLifetime = 0.0f;
    };

    struct BPSFade
    {
      bool fadeOut = false;
      // Measured back from the end of life: fading starts when this much life is left.
      float fadeOutTime = 0.0f;
      float randFadeoutTime = 0.0f;
    };

    struct BPSVelocity
    {
      Vec2 velocity{0.0f, 0.0f};
      Vec2 randVelocity{0.0f, 0.0f};
      // A factor on the distance to the spawn centre, not a speed: 2 at a distance of 10 adds 20
      // towards the centre.
      float speedIn = 0.0f;
      float randSpeedIn = 0.0f;
    };

    struct BPSSystem
    {
      // Bursts per second.
      float spawnInterval = 1.0f;
      float spawnAmount = 15.0f;
      float spawnPerSecond = 0.0f;
      bool active = true;
      // Consulted only while the engine's editing flag is set.
      bool editorActive = true;
      float shutdownTimer = 0.0f;
      unsigned char m_spare = 0;
      bool parentToOwner = false;
    };
  }
}
