/*
 * Keeps a list of live particles, ages and moves them, and draws them on the hook of the chosen
 * layer. Emitters add to the list through Spawn, which picks each particle's start and end values
 * at random; Update then removes the dead, eases the rest between those values and moves them.
 * LogicUpdate drives Update directly, and EditorUpdate calls it while a level is being edited.
 * Initialize has to come first, since it finds the Transform and the texture and connects the
 * hooks.
 */
#include "components/graphics/ParticleSystem.h"

#include <cmath>

#include "components/graphics/DrawLayer.h"
#include "components/transform/Transform.h"
#include "engine/math/Bounded.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"
#include "systems/graphics/Surface.h"
#include "systems/graphics/VantorGraphics.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    Vec3 Rotate(const float m[3][3], const Vec3 &v)
    {
      return Vec3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                  m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
    }

    Vec3 Normalized(const Vec3 &v)
    {
      const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      return length > 0.0f ? Vec3(v.x / length, v.y / length, v.z / length) : v;
    }

    // An unknown ease kind leaves the value alone, so the property stays at the start value it was
    // spawned with.
    template <typename T>
    void Ease(int kind, float t, const T &start, const T &end, T &value)
    {
      float b = 0.0f;
      if (EaseShare(kind, t, b))
        value = start * (1.0f - b) + end * b;
    }
  }

  ParticleSystem::ParticleSystem()
  {
    direction.m_startMin = Vec3(-1.0f, 1.0f, 0.0f);
    direction.m_startMax = Vec3(1.0f, 1.0f, 0.0f);
    direction.m_endMin = Vec3(0.0f, 1.0f, 0.0f);
    direction.m_endMax = Vec3(0.0f, 1.0f, 0.0f);
    color.m_startMin = Vec4(0.9f, 0.9f, 0.9f, 0.9f);
    color.m_startMax = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
    color.m_endMin = Vec4(0.9f, 0.125f, 0.125f, 0.1f);
    color.m_endMax = Vec4(1.0f, 0.25f, 0.25f, 0.125f);
  }

  void ParticleSystem::Initialize()
  {
    m_transform = OwnerTransform(GetOwner());
    if (GRAPHICS)
      m_textureId = GRAPHICS->GetTextureID(textureName);
    if (m_space)
    {
      m_space->GetHooks().Connect(Events::FrameUpdate, m_self, BindFunction<&ParticleSystem::EditorUpdate>());
      m_space->GetHooks().Connect(Events::LogicUpdate, m_self, BindFunction<&ParticleSystem::Update>());
      ConnectDrawLayer(m_space, m_self, m_layer, BindFunction<&ParticleSystem::Draw>());
    }
    m_hooked = true;
  }

  void ParticleSystem::Remove()
  {
    m_particles.clear();
    if (m_space)
    {
      m_space->GetHooks().Disconnect(Events::FrameUpdate, m_self);
      m_space->GetHooks().Disconnect(Events::LogicUpdate, m_self);
      m_space->GetHooks().Disconnect(LayerEvent(m_layer), m_self);
    }
    m_hooked = false;
  }

  void ParticleSystem::SetTextureName(const std::string &name)
  {
    textureName = name;
    if (GRAPHICS)
      m_textureId = GRAPHICS->GetTextureID(name);
  }

  void ParticleSystem::SetDirection(const ParticleOption<Vec3> &value)
  {
    // The bar hands over the whole record with one bound edited. Only a bound
    // that differs from the stored one is normalised: the others (the
    // defaults' (-1, 1, 0), a trail's (0.06, 1, 0)) set the speeds as they
    // are, and rewriting them would change every particle and the next save.
    const ParticleOption<Vec3> given = value;
    for (int i = 0; i < 4; ++i)
    {
      const Vec3 &edited = given.Bound(i);
      Vec3 &stored = direction.Bound(i);
      // An edit to (3, 4, 0) is stored as (0.6, 0.8, 0). A zero vector has no length to divide by
      // and is stored as it is.
      if (edited.x != stored.x || edited.y != stored.y || edited.z != stored.z)
        stored = Normalized(edited);
    }
  }

  // The returned pointer leads into the vector: another Spawn, an Update or a clear can invalidate
  // it, so callers must finish with it at once.
  ParticleSystem::Particle *ParticleSystem::Spawn(const Vec3 &position, bool randomDirection)
  {
    // Lives that never end (a huge life, a huge rate) would grow the list
    // without bound; past the limit new particles wait for old ones to die.
    if (m_particles.size() >= static_cast<std::size_t>(MAX_PARTICLES))
    {
      BoundedCount(static_cast<std::int64_t>(m_particles.size()) + 1, MAX_PARTICLES, "A ParticleSystem's particle count");
      return nullptr;
    }
    m_depth -= 0.001f;
    ParticleOption<Vec3> bounds = direction;
    // Turns the bounds by the owner's angle as of the last Update. At a quarter turn the defaults
    // (-1, 1, 0) and (1, 1, 0) become (-1, -1, 0) and (-1, 1, 0).
    if (randomDirection)
    {
      bounds.m_startMin = Rotate(m_rotation, direction.m_startMin);
      bounds.m_startMax = Rotate(m_rotation, direction.m_startMax);
      bounds.m_endMin = Rotate(m_rotation, direction.m_endMin);
      bounds.m_endMax = Rotate(m_rotation, direction.m_endMax);
    }
    Particle p{};
    p.position = position;
    // Unless the caller's own z is to be kept, the particle takes the stepped depth, so particles
    // spawned one after another differ in z.
    if (!(randomDirection && m_useZ))
      p.position.z = m_depth;
    // The current values begin equal to the start values, so a draw that comes before the first
    // Update already has something to show.
    p.scaleStart = p.scale = RandomFloat(scale.m_startMin, scale.m_startMax);
    p.scaleEnd = RandomFloat(scale.m_endMin, scale.m_endMax);
    p.colorStart = p.color = RandomVec4(color.m_startMin, color.m_startMax);
    p.colorEnd = RandomVec4(color.m_endMin, color.m_endMax);
    p.directionStart = p.direction = RandomVec3(bounds.m_startMin, bounds.m_startMax);
    p.directionEnd = RandomVec3(bounds.m_endMin, bounds.m_endMax);
    p.speedStart = p.speed = RandomFloat(speed.m_startMin, speed.m_startMax);
    p.speedEnd = RandomFloat(speed.m_endMin, speed.m_endMax);
    p.life = p.lifeTotal =
        RandomFloat(BoundedFloat(particleLife.m_startMin, 0.5f, -1.0e9f, 1.0e9f, "ParticleSystem.particleLife minimum"),
                    BoundedFloat(particleLife.m_startMax, 1.0f, -1.0e9f, 1.0e9f, "ParticleSystem.particleLife maximum"));
    p.rotation = RandomFloat(0.0f, 6.2831855f);
    // The depth counter runs down one step a particle; both kinds of spawn
    // bring it back before it reaches the camera's near plane.
    if (m_depth < -0.5f)
      m_depth = 0.0f;
    m_particles.push_back(p);
    return &m_particles.back();
  }

  void ParticleSystem::Update(float dt)
  {
    // Without a Transform the last known rotation stays in use.
    if (Transform *t = ResolveTransform(m_space, m_transform))
    {
      const float r = t->GetRotation();
      const float c = std::cos(r), s = std::sin(r);
      const float m[3][3] = {{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          m_rotation[i][j] = m[i][j];
    }
    for (size_t i = 0; i < m_particles.size();)
    {
      m_particles[i].life -= dt;
      if (m_particles[i].life <= 0.0f)
      {
        // The last particle fills the gap, which saves shifting the rest but changes their order.
        // The index stays put so that the moved particle is aged too: when A dies in A, B, C, slot
        // 0 becomes C and is handled next.
        m_particles[i] = m_particles.back();
        m_particles.pop_back();
        continue;
      }
      ++i;
    }
    for (Particle &p : m_particles)
    {
      // The share of life used up: 0.25 left of 1 gives 0.75, which becomes 0.5625 with ease-in
      // and 0.9375 with ease-out. The check avoids a division by zero.
      const float t = p.lifeTotal > 0.0f ? 1.0f - p.life / p.lifeTotal : 1.0f;
      Ease(directionEase, t, p.directionStart, p.directionEnd, p.direction);
      Ease(speedEase, t, p.speedStart, p.speedEnd, p.speed);
      // Direction and speed are eased first, so the step uses this tick's values: direction (0, 1,
      // 0), speed 200 and dt 0.02 move the particle by 4 in y.
      p.position = p.position + p.direction * (p.speed * dt);
      Ease(scaleEase, t, p.scaleStart, p.scaleEnd, p.scale);
      Ease(colorEase, t, p.colorStart, p.colorEnd, p.color);
    }
  }

  void ParticleSystem::EditorUpdate(float dt)
  {
    if (EditingLevel())
      Update(dt);
  }

  void ParticleSystem::Draw()
  {
    if (!GRAPHICS || m_particles.empty())
      return;
    Surface::SetTexture(m_textureId);
    Vec3 offset(0.0f, 0.0f, 0.0f);
    // Parented particles hold positions relative to the owner, so adding its position here makes
    // live ones follow it as it moves.
    if (m_parentToOwner)
      if (Transform *t = ResolveTransform(m_space, m_transform))
        offset = t->GetTranslation();
    Vec2 size = GRAPHICS->GetTextureSize(DirectVantor::Handle(DirectVantor::OT_TEXTURE, m_textureId));
    // The particle's scale is divided by this size below, so that it sets the square's side
    // whatever the texture: 8 on a texture 64 wide gives 0.125. A size of 1 avoids a division by
    // zero.
    if (size.x <= 0.0f || size.y <= 0.0f)
      size = Vec2(1.0f, 1.0f);
    for (const Particle &p : m_particles)
    {
      Surface::SetColorEx(p.color.x, p.color.y, p.color.z, p.color.w);
      Surface::ForceZ(true, p.position.z + offset.z);
      Surface::DrawTexturedRectRotated(p.position.x + offset.x, p.position.y + offset.y, p.scale / size.x,
                                       p.scale / size.y, p.rotation);
    }
    // The forced depth belongs to Surface and not to one call; left on, it would carry over to
    // whatever is drawn next.
    Surface::ForceZ(false, 0.0f);
  }
}
