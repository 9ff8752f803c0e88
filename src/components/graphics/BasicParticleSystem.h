/*
 * Holds the options, the live particles and the timer of one spray. The option groups describe
 * ranges, and each Particle stores the values drawn from them. Update changes the particle list,
 * while Draw only reads it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/graphics/BasicParticleRecords.h"
#include "engine/math/Vec2.h"
#include "types/object/GameComponent.h"

namespace Framework
{
  // A self-contained particle spray: bursts at a fixed rate, particles that
  // fly straight at a constant velocity and may fade out, drawn as sprites
  // of one texture.
  class BasicParticleSystem : public GameComponent
  {
  public:
    // The spawn area around the owner. With square set, randOffset is half its width and height;
    // without it, radius, angle and randAngle place particles around a circle.
    struct BPSPos
    {
      Vec2 offset{0.0f, 0.0f};
      Vec2 randOffset{0.0f, 0.0f};
      bool square = false;
      bool edgeOnly = false;
      float radius = 0.0f;
      float angle = 1.0f;
      float randAngle = 0.0f;
    };

    struct Particle
    {
      // A world position, or an offset from the owner when parentToOwner is set.
      float x, y;
      float scaleX, scaleY;
      float rotation;
      // Time left, counted down from lifeTotal; the particle is removed once this is below 0.
      float life;
      float lifeTotal;
      float fadeTime;
      float velocityX, velocityY;
    };

    BasicParticleSystem() = default;
    BasicParticleSystem(const BasicParticleSystem &) = default;
    BasicParticleSystem(BasicParticleSystem &&) = default;
    ~BasicParticleSystem() override = default;

    void Initialize() override;
    void Remove() override;

    void SetActive(bool active);
    void SetTexture(const std::string &name);
    void Update(float dt);
    void Draw();
    void SpawnParticle();

    BPSPos m_pos;
    BPartSys::BPSScaling m_scaling;
    BPartSys::BPSRotation m_rot;
    BPartSys::BPSLife m_life;
    BPartSys::BPSFade m_fade;
    BPartSys::BPSVelocity m_vel;
    BPartSys::BPSSystem m_system;
    // 0 draws in PreDraw, 2 in PostDraw and any other value in Draw.
    std::int32_t m_layer = 1;
    bool m_hooked = false;
    std::string m_texture = "Default.png";
    // Looked up from m_texture by Initialize and SetTexture. Writing m_texture directly leaves the
    // old id in use.
    unsigned m_textureId = 0;
    float m_spawnTimer = 0.0f;
    std::vector<Particle> m_particles;
    Handle m_transform = Handle::null;
  };
}
