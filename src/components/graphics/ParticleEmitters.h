#pragma once

#include <cmath>

#include "components/graphics/ParticleOption.h"
#include "engine/math/Vec3.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  class ParticleSystem;

  // What both emitters share: bursts of particles into the object's
  // ParticleSystem at a rate, constantly or for a set time.
  class ParticleEmitterBase : public GameComponent
  {
  public:
    // Far more than any effect needs; a higher rate would make the timer's
    // steps vanish against its value and the loop would never end.
    static constexpr float MAX_BURSTS_PER_SECOND = 1000.0f;
    static constexpr int MAX_BURST = 1000;

    // Bursts while the spawn timer is above 0; a rate of 0 or below emits
    // nothing (it would never leave the loop), a rate that is not finite
    // counts as the default 30.
    template <typename Burst>
    void Emit(float dt, float &timer, float rate, Burst burst)
    {
      rate = BoundedRate(rate);
      if (!(rate > 0.0f) || !std::isfinite(dt))
      {
        timer = 0.0f;
        return;
      }
      timer += dt;
      while (timer > 0.0f)
      {
        burst();
        timer -= 1.0f / rate;
      }
    }

    static float BoundedRate(float rate);
    // The particles of one burst (the amount's minimum, truncated).
    static int BurstSize(float amount);

    ParticleSystem *Sibling() const;
  };

  class ParticleBoxEmitter : public ParticleEmitterBase
  {
  public:
    ParticleBoxEmitter() = default;
    ParticleBoxEmitter(const ParticleBoxEmitter &) = default;
    ParticleBoxEmitter(ParticleBoxEmitter &&) = default;
    ~ParticleBoxEmitter() override = default;

    void Initialize() override;
    void Remove() override;
    void Update(float dt);
    void EditorUpdate(float dt);
    void Emit(float dt);

    float m_width = 0.0f;
    float m_height = 0.0f;
    bool spawning = false;
    bool timedSpawning = false;
    float timed = 0.0f;
    Vec3 m_spawnOffset{0.0f, 0.0f, 0.0f};
    ParticleOptionShort<float> m_rate{30.0f, 0.0f};
    ParticleOptionShort<float> m_amount{1.0f, 0.0f};
    Handle m_transform = Handle::null;
    float m_spawnTimer = 0.0f;
  };

  class ParticleCircleEmitter : public ParticleEmitterBase
  {
  public:
    ParticleCircleEmitter() = default;
    ParticleCircleEmitter(const ParticleCircleEmitter &) = default;
    ParticleCircleEmitter(ParticleCircleEmitter &&) = default;
    ~ParticleCircleEmitter() override = default;

    void Initialize() override;
    void Remove() override;
    void SetSpawning(bool on) { spawning = on; }
    void Update(float dt);
    void EditorUpdate(float dt);
    void Emit(float dt);

    float m_innerRadius = 0.0f;
    float m_outerRadius = 0.0f;
    bool spawning = false;
    bool timedSpawning = false;
    bool outward = false;
    bool inward = false;
    bool parentToOwner = false;
    float timed = 0.0f;
    Vec3 m_spawnOffset{0.0f, 0.0f, 0.0f};
    ParticleOptionShort<float> m_rate{30.0f, 0.0f};
    ParticleOptionShort<float> m_amount{1.0f, 0.0f};
    Handle m_transform = Handle::null;
    float m_spawnTimer = 0.0f;
  };
}
