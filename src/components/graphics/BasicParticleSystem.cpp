/*
 * Runs a spray of short-lived sprites. Initialize finds the owner's Transform and the texture and
 * hooks up Update and Draw. Update counts the spawn timer down, creates bursts through
 * SpawnParticle, then moves the particles and drops the dead ones; Draw sends the remaining ones
 * to the renderer. A particle's random choices are made once, at birth, so changed ranges affect
 * only new particles. The fadeOut and parentToOwner switches are also read at each Draw and act on
 * live particles too.
 */
#include "components/graphics/BasicParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "components/graphics/DrawLayer.h"
#include "components/transform/Transform.h"
#include "engine/math/Bounded.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"
#include "renderer/RenderContext.h"
#include "systems/graphics/VantorGraphics.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    // Far above any spray; the particles of a burst are counted in an int.
    constexpr float MAX_BURST = 1000.0f;
    constexpr std::size_t MAX_PARTICLES = 20000;

    // The value is a rate, and its users divide 1 by it: 4 means a burst every 0.25.
    float Interval(float spawnInterval)
    {
      return BoundedFloat(spawnInterval, 1.0f, -1.0e9f, 1.0e9f, "BasicParticleSystem.m_system.spawnInterval");
    }
  }

  void BasicParticleSystem::Initialize()
  {
    m_transform = OwnerTransform(GetOwner());
    if (GRAPHICS)
      m_textureId = GRAPHICS->GetTextureID(m_texture);
    if (m_space)
    {
      m_space->GetHooks().Connect(EditingFlag() ? Events::FrameUpdate : Events::LogicUpdate, m_self,
                                  BindFunction<&BasicParticleSystem::Update>());
      ConnectDrawLayer(m_space, m_self, m_layer, BindFunction<&BasicParticleSystem::Draw>());
    }
    m_hooked = true;
    // The first burst waits one full period, whereas SetActive(true) zeroes the timer so that a
    // burst comes with the next step.
    m_spawnTimer = 1.0f / Interval(m_system.spawnInterval);
  }

  void BasicParticleSystem::Remove()
  {
    if (m_space)
    {
      m_space->GetHooks().Disconnect(LayerEvent(m_layer), m_self);
      // Both events are disconnected, since the editing flag that chose one in Initialize may have
      // changed since.
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
      m_space->GetHooks().Disconnect(Events::FrameUpdate, m_self);
    }
    m_hooked = false;
  }

  void BasicParticleSystem::SetActive(bool active)
  {
    m_system.active = active;
    if (active)
      m_spawnTimer = 0.0f;
  }

  void BasicParticleSystem::SetTexture(const std::string &name)
  {
    m_texture = name;
    if (GRAPHICS)
      m_textureId = GRAPHICS->GetTextureID(name);
  }

  void BasicParticleSystem::Update(float dt)
  {
    if (m_system.active && (!EditingFlag() || m_system.editorActive))
    {
      m_spawnTimer -= dt;
      // One burst at most per call, however long dt is.
      if (m_spawnTimer < 0.0f)
      {
        const float amount =
            BoundedFloat(m_system.spawnAmount, 15.0f, 0.0f, MAX_BURST, "BasicParticleSystem.m_system.spawnAmount");
        // A fractional amount rounds up: 2.5 spawns three, as 0, 1 and 2 are all below it.
        for (int spawned = 0; static_cast<float>(spawned) < amount; ++spawned)
          SpawnParticle();
        // Adding to the timer instead of setting it keeps the overshoot, so the average rate
        // holds: -0.01 plus 0.25 gives 0.24.
        m_spawnTimer += 1.0f / Interval(m_system.spawnInterval);
      }
    }
    bool anyDead = false;
    // Particles spawned just above are aged and moved in this same step.
    for (Particle &p : m_particles)
    {
      p.life -= dt;
      p.x += p.velocityX * dt;
      p.y += p.velocityY * dt;
      anyDead = anyDead || p.life < 0.0f;
    }
    if (!anyDead)
      return;
    // Removes by moving the last particle into the gap. Going backwards means that the moved one
    // has already been checked. The list's order is not kept, so nothing may rely on a particle's
    // index.
    for (size_t i = m_particles.size(); i-- > 0;)
      if (m_particles[i].life < 0.0f)
      {
        m_particles[i] = m_particles.back();
        m_particles.pop_back();
      }
  }

  void BasicParticleSystem::SpawnParticle()
  {
    // Particles that never die (a huge lifetime) would grow the list without
    // bound; past the limit new ones wait for old ones to go.
    if (m_particles.size() >= MAX_PARTICLES)
    {
      BoundedCount(static_cast<std::int64_t>(m_particles.size()) + 1, static_cast<int>(MAX_PARTICLES),
                   "A BasicParticleSystem's particle count");
      return;
    }
    Particle p{};
    const float lifetime = BoundedFloat(m_life.lifetime, 0.1f, -1.0e9f, 1.0e9f, "BasicParticleSystem.m_life.lifetime");
    const float spread = BoundedFloat(m_life.randLifetime, 0.0f, -1.0e9f, 1.0e9f, "BasicParticleSystem.m_life.randLifetime");
    // A lifetime of 1 with a spread of 0.25 lasts 0.75 to 1.25. If the spread exceeds the
    // lifetime, the result can be negative and the particle goes in the Update that made it.
    p.life = p.lifeTotal = lifetime + RandomFloat(-spread, spread);
    // With parentToOwner the position stays relative to the owner and Draw adds the owner's place,
    // so live particles follow it. Otherwise the world position is fixed at birth and the
    // particles stay behind when the owner moves.
    Vec2 centre = m_pos.offset;
    if (!m_system.parentToOwner)
      if (Transform *t = ResolveTransform(m_space, m_transform))
      {
        const Vec3 position = t->GetTranslation();
        centre = Vec2(position.x + m_pos.offset.x, position.y + m_pos.offset.y);
      }
    if (m_pos.square && m_pos.edgeOnly)
    {
      // Even draws go negative: the particle starts on a corner.
      const float sx = RandomInt(0, 1) == 0 ? -1.0f : 1.0f;
      const float sy = RandomInt(0, 1) == 0 ? -1.0f : 1.0f;
      p.x = centre.x + sx * m_pos.randOffset.x;
      p.y = centre.y + sy * m_pos.randOffset.y;
    }
    else if (m_pos.square)
    {
      // The spread reaches both ways, so a randOffset.x of 20 makes an area 40 wide.
      p.x = centre.x + RandomFloat(-m_pos.randOffset.x, m_pos.randOffset.x);
      p.y = centre.y + RandomFloat(-m_pos.randOffset.y, m_pos.randOffset.y);
    }
    else
    {
      const float r = m_pos.edgeOnly ? RandomFloat(0.0f, m_pos.radius) : m_pos.radius;
      // The angle's square divides the circle; below 1 it would divide by
      // zero, so it counts as 1 (the whole circle).
      // More parts than degrees leaves only the angle 0.
      const float angle = BoundedFloat(m_pos.angle, 1.0f, -1.0e9f, 1.0e9f, "BasicParticleSystem.m_pos.angle");
      // An angle of 2 gives 4 parts and so 0 to 90 degrees, before randAngle is added. The clamp
      // comes before the cast because a large angle squared would not fit in an int.
      const int parts = static_cast<int>(std::clamp(angle * angle, 1.0f, 361.0f));
      const float degrees = static_cast<float>(RandomInt(0, 360 / parts)) +
                            RandomFloat(-m_pos.randAngle, m_pos.randAngle);
      // Degrees to radians with pi taken as 3.14, so 360 comes to about 6.28.
      const float radians = degrees * 0.017444445f;
      p.x = centre.x + std::cos(radians) * r;
      p.y = centre.y + std::sin(radians) * r;
    }
    p.velocityX = m_vel.velocity.x + RandomFloat(-m_vel.randVelocity.x, m_vel.randVelocity.x);
    p.velocityY = m_vel.velocity.y + RandomFloat(-m_vel.randVelocity.y, m_vel.randVelocity.y);
    // Adds a pull towards the centre in proportion to the distance. With speedIn 2 and no other
    // velocity, a particle arrives after 0.5 from any distance, then flies on, as the velocity is
    // not updated later. A speedIn of exactly 0 also switches off randSpeedIn.
    if (m_vel.speedIn != 0.0f)
    {
      const float speed = m_vel.speedIn + RandomFloat(-m_vel.randSpeedIn, m_vel.randSpeedIn);
      p.velocityX += (centre.x - p.x) * speed;
      p.velocityY += (centre.y - p.y) * speed;
    }
    p.rotation = m_rot.rotation + RandomFloat(-m_rot.randRotation, m_rot.randRotation);
    p.scaleX = m_scaling.scale.x + RandomFloat(-m_scaling.randScale.x, m_scaling.randScale.x);
    p.scaleY = m_scaling.scale.y + RandomFloat(-m_scaling.randScale.y, m_scaling.randScale.y);
    // The spread can push this to 0 or below, which Draw takes as no fade.
    p.fadeTime = m_fade.fadeOut ? m_fade.fadeOutTime + RandomFloat(-m_fade.randFadeoutTime, m_fade.randFadeoutTime)
                                : 0.0f;
    m_particles.push_back(p);
  }

  void BasicParticleSystem::Draw()
  {
    if (!GRAPHICS || !GRAPHICS->GetRenderer() || m_particles.empty())
      return;
    DirectVantor::RenderContext *renderer = GRAPHICS->GetRenderer();
    const DirectVantor::Handle texture(DirectVantor::OT_TEXTURE, m_textureId);
    GRAPHICS->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    GRAPHICS->SetUV(0.0f, 0.0f, 1.0f, 1.0f);
    GRAPHICS->SetSpriteFlip(false, false);
    Vec2 size = GRAPHICS->GetTextureSize(texture);
    // Stands in for a texture that reports no size, because the scale below divides by it.
    if (size.x <= 0.0f || size.y <= 0.0f)
      size = Vec2(1.0f, 1.0f);
    Vec2 offset(0.0f, 0.0f);
    if (m_system.parentToOwner)
      if (Transform *t = ResolveTransform(m_space, m_transform))
      {
        const Vec3 position = t->GetTranslation();
        offset = Vec2(position.x, position.y);
      }
    const float n = static_cast<float>(m_particles.size());
    for (size_t i = 0; i < m_particles.size(); ++i)
    {
      const Particle &p = m_particles[i];
      // The scale options are a target size, divided here by the texture's own: 32 on a texture 64
      // wide gives 0.5.
      GRAPHICS->SetObjectScale(p.scaleX / size.x, p.scaleY / size.y);
      // Gives each particle its own depth, spread evenly up to 0.2: four particles get 0.05, 0.1,
      // 0.15 and 0.2.
      GRAPHICS->SetPosition(p.x + offset.x, p.y + offset.y, static_cast<float>(i + 1) * 0.2f / n);
      // A fade time of 0 or below is no fade (it would divide by zero).
      if (m_fade.fadeOut && p.fadeTime > 0.0f)
        renderer->SetAlpha(std::fmin(p.life / p.fadeTime, 1.0f));
      GRAPHICS->SetRotation(p.rotation);
      GRAPHICS->DrawSprite(texture);
    }
    // Back to opaque white, so that the last particle's alpha does not carry over to whatever is
    // drawn next.
    GRAPHICS->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
  }
}
