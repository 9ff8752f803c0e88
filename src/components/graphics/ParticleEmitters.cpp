/*
 * Spawns particles into the ParticleSystem on the same object, from a turned box or from a ring.
 * Initialize stores the owner's Transform handle and hooks two events: LogicUpdate runs Update,
 * and FrameUpdate runs EditorUpdate, which acts while the editing flag is set. Both go through
 * Run, which decides whether this tick emits, and then through the shape's Emit, which hands a
 * burst to the base's timer loop. The ParticleSystem is looked up at each use and not stored.
 */
#include "components/graphics/ParticleEmitters.h"

#include <cmath>

#include "components/graphics/DrawLayer.h"
#include "components/graphics/ParticleSystem.h"
#include "components/transform/Transform.h"
#include "engine/math/Bounded.h"
#include "engine/math/Random.h"
#include "modules/functionbinding/Function.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  float ParticleEmitterBase::BoundedRate(float rate)
  {
    // The lower bound is negative so that a rate of 0 or below is a valid setting that reaches the
    // timer loop, which then emits nothing.
    return BoundedFloat(rate, 30.0f, -MAX_BURSTS_PER_SECOND, MAX_BURSTS_PER_SECOND, "A particle emitter's m_rate");
  }

  int ParticleEmitterBase::BurstSize(float amount)
  {
    return BoundedCount(amount, 1, MAX_BURST, "A particle emitter's m_amount");
  }

  ParticleSystem *ParticleEmitterBase::Sibling() const
  {
    GameObject *owner = GetOwner();
    return owner ? owner->GetComponent<ParticleSystem>(EComponent::ParticleSystem) : nullptr;
  }

  namespace
  {
    template <typename E>
    void Connect(E *emitter)
    {
      if (!emitter->m_space)
        return;
      emitter->m_space->GetHooks().Connect(Events::LogicUpdate, emitter->m_self, BindFunction<&E::Update>());
      emitter->m_space->GetHooks().Connect(Events::FrameUpdate, emitter->m_self, BindFunction<&E::EditorUpdate>());
    }

    void Disconnect(GameComponent *emitter)
    {
      if (!emitter->m_space)
        return;
      emitter->m_space->GetHooks().Disconnect(Events::LogicUpdate, emitter->m_self);
      emitter->m_space->GetHooks().Disconnect(Events::FrameUpdate, emitter->m_self);
    }

    // Constant or timed emission, the same for both shapes.
    template <typename E>
    void Run(E *emitter, float dt)
    {
      // Constant spawning wins and leaves the countdown untouched. The timed tick that crosses
      // zero still emits before it ends the run: with timed at 0.05 and dt 0.02 the values are
      // 0.03, 0.01 and -0.01, so three ticks emit.
      if (emitter->spawning)
        emitter->Emit(dt);
      else if (emitter->timedSpawning && emitter->timed >= 0.0f)
      {
        emitter->timed -= dt;
        emitter->Emit(dt);
        if (emitter->timed < 0.0f)
          emitter->timedSpawning = false;
      }
    }
  }

  // --- box

  void ParticleBoxEmitter::Initialize()
  {
    m_transform = OwnerTransform(GetOwner());
    Connect(this);
  }

  void ParticleBoxEmitter::Remove() { Disconnect(this); }

  void ParticleBoxEmitter::Update(float dt)
  {
    if (m_space && m_space->GetPaused())
      return;
    Run(this, dt);
  }

  void ParticleBoxEmitter::EditorUpdate(float dt)
  {
    if (EditingFlag())
      Run(this, dt);
  }

  void ParticleBoxEmitter::Emit(float dt)
  {
    ParticleSystem *system = Sibling();
    Transform *t = ResolveTransform(m_space, m_transform);
    if (!system || !t)
      return;
    const Vec3 origin = t->GetTranslation();
    const float r = t->GetRotation();
    const float c = std::cos(r), s = std::sin(r);
    const int amount = BurstSize(m_amount.m_startMin);
    // The base is named because this class's own Emit hides it. The burst may run several times a
    // tick: rate 30, timer 0 and dt 0.05 give a timer of 0.05, then 0.017, then -0.017, so two
    // bursts.
    ParticleEmitterBase::Emit(dt, m_spawnTimer, m_rate.m_startMin, [&] {
      for (int i = 0; i < amount; ++i)
      {
        const float lx = RandomFloat(-m_width * 0.5f, m_width * 0.5f);
        const float ly = RandomFloat(-m_height * 0.5f, m_height * 0.5f);
        // Turns the point with the owner: at a quarter turn (c 0, s 1) the point (10, 0) becomes
        // (0, 10). The spawn offset is added unturned.
        const Vec3 local(lx * c - ly * s, lx * s + ly * c, 0.0f);
        // The sibling's particle list may grow: resolved again for each spawn.
        if (ParticleSystem *target = Sibling())
          target->Spawn(origin + m_spawnOffset + local, true);
      }
    });
  }

  // --- circle

  void ParticleCircleEmitter::Initialize()
  {
    m_transform = OwnerTransform(GetOwner());
    // Has to agree with Emit, which leaves out the owner's position when parentToOwner is set
    // because the system's Draw adds it.
    if (ParticleSystem *system = Sibling())
      system->m_parentToOwner = parentToOwner;
    Connect(this);
  }

  void ParticleCircleEmitter::Remove() { Disconnect(this); }

  void ParticleCircleEmitter::Update(float dt)
  {
    if (m_space && m_space->GetPaused() && !EditingFlag())
      return;
    Run(this, dt);
  }

  void ParticleCircleEmitter::EditorUpdate(float dt)
  {
    if (EditingFlag())
      Run(this, dt);
  }

  void ParticleCircleEmitter::Emit(float dt)
  {
    Transform *t = ResolveTransform(m_space, m_transform);
    if (!Sibling() || !t)
      return;
    const Vec3 origin = t->GetTranslation();
    const int amount = BurstSize(m_amount.m_startMin);
    ParticleEmitterBase::Emit(dt, m_spawnTimer, m_rate.m_startMin, [&] {
      for (int i = 0; i < amount; ++i)
      {
        ParticleSystem *system = Sibling();
        if (!system)
          return;
        Vec3 dir(RandomFloat(-100.0f, 100.0f), RandomFloat(-100.0f, 100.0f), 0.0f);
        const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y);
        // The fallback avoids a division by zero. Otherwise (30, 40) has length 50 and gives (0.6,
        // 0.8), so at radius 10 the particle lands (6, 8) from the base.
        dir = length > 0.0f ? dir * (1.0f / length) : Vec3(1.0f, 0.0f, 0.0f);
        const float radius = RandomFloat(m_innerRadius, m_outerRadius);
        const Vec3 base = parentToOwner ? m_spawnOffset : origin + m_spawnOffset;
        const Vec3 position = base + dir * radius;
        if (outward || inward)
        {
          const Vec3 way = outward ? dir : dir * -1.0f;
          ParticleSystem::Particle *p = system->Spawn(position, false);
          if (!p)
            return;
          // Start and end are equal, so easing cannot bend the path. Outward wins when both flags
          // are set.
          p->directionStart = p->direction = p->directionEnd = way;
        }
        else
        {
          system->Spawn(position, true);
        }
      }
    });
  }
}
