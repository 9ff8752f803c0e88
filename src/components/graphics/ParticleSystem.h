#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/graphics/ParticleOption.h"
#include "engine/math/Vec3.h"
#include "engine/math/Vec4.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // Owns its object's particles: moves them along a direction at a speed,
  // with scale, colour, direction and speed eased from start to end over each
  // one's life, and draws them as turned textured squares. The emitters on
  // the same object spawn them.
  class ParticleSystem : public GameComponent
  {
  public:
    struct Particle
    {
      Vec3 position;
      float scaleStart, scale, scaleEnd;
      Vec4 colorStart, color, colorEnd;
      Vec3 directionStart, direction, directionEnd;
      float speedStart, speed, speedEnd;
      float rotation;
      float life, lifeTotal;
    };

    // A cap on the live particles of one system: far above any effect.
    static constexpr int MAX_PARTICLES = 20000;

    ParticleSystem();
    ParticleSystem(const ParticleSystem &) = default;
    ParticleSystem(ParticleSystem &&) = default;
    ~ParticleSystem() override = default;

    void Initialize() override;
    void Remove() override;

    void ClearParticles() { m_particles.clear(); }
    void SetTextureName(const std::string &name);
    // Takes the whole record with the edited bounds changed: those are stored
    // normalised, the bounds equal to the stored ones stay as they are.
    void SetDirection(const ParticleOption<Vec3> &direction);
    // Null when the system already holds its limit of particles.
    Particle *Spawn(const Vec3 &position, bool randomDirection);

    void Update(float dt);
    void EditorUpdate(float dt);
    void Draw();

    std::string textureName = "White.png";
    ParticleOptionShort<float> particleLife{0.5f, 1.0f};
    ParticleOption<Vec3> direction;
    ParticleOption<float> scale{3.0f, 5.0f, 8.0f, 10.0f};
    ParticleOption<float> angularVelocity;
    ParticleOption<Vec4> color;
    ParticleOption<float> speed{100.0f, 300.0f, 0.0f, 0.0f};
    std::int32_t scaleEase = 1;
    std::int32_t directionEase = 1;
    std::int32_t colorEase = 1;
    std::int32_t speedEase = 1;
    std::int32_t m_layer = 1;
    bool m_hooked = false;
    bool m_useZ = false;
    float m_depth = 0.0f;
    std::vector<Particle> m_particles;
    Handle m_transform = Handle::null;
    float m_rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    unsigned m_textureId = 0;
    bool m_parentToOwner = false;
  };
}
