#pragma once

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
    // Bursts while the spawn timer is above 0; a rate of 0 or below emits
    // nothing (it would never leave the loop).
    template <typename Burst>
    void Emit(float dt, float &timer, float rate, Burst burst)
    {
      if (!(rate > 0.0f))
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
