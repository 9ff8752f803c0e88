#include "components/combat/CombatKit.h"

#include "components/combat/hazards/AOEDamage.h"
#include "components/combat/hazards/Saucer.h"
#include "components/graphics/ParticleEmitters.h"
#include "components/graphics/ParticleSystem.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  constexpr float HEIGHT = 40.0f;

  // A saucer hovering HEIGHT over the arena, steered by the first pad, with its beam
  // (a circle emitter into a particle system) and the area under it.
  class SaucerBeam : public DrawnCombatTest
  {
  protected:
    void SetUp() override
    {
      DrawnCombatTest::SetUp();
      // Built in place: the beam is as long as the saucer is high when it
      // starts, and an archetype's object always starts at the origin.
      AttachPad(0);
      m_saucer = MakeObject({EComponent::GamePad, EComponent::ParticleSystem, EComponent::ParticleCircleEmitter,
                             EComponent::CircleCollider, EComponent::AOEDamage, EComponent::Saucer},
                            Vec3(0, 0, HEIGHT));
      Area()->m_shrinks = false;
      Emitter()->m_outerRadius = 20.0f;
    }

    ParticleCircleEmitter *Emitter() { return Component<ParticleCircleEmitter>(m_saucer, EComponent::ParticleCircleEmitter); }
    ParticleSystem *Beam() { return Component<ParticleSystem>(m_saucer, EComponent::ParticleSystem); }
    Saucer *Ship() { return Component<Saucer>(m_saucer, EComponent::Saucer); }
    AOEDamage *Area() { return Component<AOEDamage>(m_saucer, EComponent::AOEDamage); }
    void Trigger(std::uint8_t value) { SetPad(0, {0, 0, 0, 0, 0, 0, value}); }

    Handle m_saucer;
  };
}

TEST_F(SaucerBeam, BeamFallsFromTheSaucersHeightInItsColour)
{
  ASSERT_NE(Emitter(), nullptr);
  ASSERT_NE(Beam(), nullptr);
  EXPECT_FALSE(Emitter()->spawning);
  EXPECT_TRUE(Emitter()->parentToOwner);
  EXPECT_TRUE(Beam()->m_parentToOwner);
  EXPECT_FLOAT_EQ(Emitter()->m_amount.m_startMin, HEIGHT);
  EXPECT_TRUE(Beam()->m_useZ);
  for (const Vec3 &d : {Beam()->direction.m_startMin, Beam()->direction.m_startMax, Beam()->direction.m_endMin,
                        Beam()->direction.m_endMax})
  {
    EXPECT_FLOAT_EQ(d.x, 0.0f);
    EXPECT_FLOAT_EQ(d.y, 0.0f);
    EXPECT_FLOAT_EQ(d.z, -1.0f);
  }
  for (float s : {Beam()->speed.m_startMin, Beam()->speed.m_startMax, Beam()->speed.m_endMin, Beam()->speed.m_endMax})
    EXPECT_FLOAT_EQ(s, HEIGHT);
  EXPECT_FLOAT_EQ(Beam()->scale.m_startMin, 10.0f);
  EXPECT_FLOAT_EQ(Beam()->scale.m_startMax, 10.0f);
  EXPECT_FLOAT_EQ(Beam()->scale.m_endMin, 50.0f);
  EXPECT_FLOAT_EQ(Beam()->scale.m_endMax, 50.0f);
  EXPECT_FLOAT_EQ(Beam()->particleLife.m_startMin, 1.0f);
  EXPECT_FLOAT_EQ(Beam()->particleLife.m_startMax, 1.0f);
  for (const Vec4 &c : {Beam()->color.m_startMin, Beam()->color.m_startMax, Beam()->color.m_endMin,
                        Beam()->color.m_endMax})
    EXPECT_FLOAT_EQ(c.x + c.y + c.z + c.w, 4.0f);
}

TEST_F(SaucerBeam, TriggerFiresTheBeamAndReleaseClearsIt)
{
  Step();
  EXPECT_TRUE(Beam()->m_particles.empty());
  Trigger(255);
  Step(10);
  EXPECT_TRUE(Ship()->m_firing);
  EXPECT_TRUE(Emitter()->spawning);
  EXPECT_FLOAT_EQ(Area()->m_damagePerSecond, 500.0f);
  ASSERT_FALSE(Beam()->m_particles.empty());
  // Each burst spawns as many particles as the saucer is high, under it,
  // falling toward the arena plane.
  EXPECT_EQ(Beam()->m_particles.size() % static_cast<size_t>(HEIGHT), 0u);
  for (const ParticleSystem::Particle &p : Beam()->m_particles)
  {
    EXPECT_LE(p.position.x * p.position.x + p.position.y * p.position.y, 20.0f * 20.0f + 1e-2f);
    EXPECT_LT(p.direction.z, 0.0f);
  }
  EXPECT_LT(Ship()->m_fuel, 10.0f);
  ReleasePad(0);
  Step();
  EXPECT_FALSE(Ship()->m_firing);
  EXPECT_FALSE(Emitter()->spawning);
  EXPECT_FLOAT_EQ(Area()->m_damagePerSecond, 0.0f);
  EXPECT_TRUE(Beam()->m_particles.empty());
}

TEST_F(SaucerBeam, NoFuelNoBeam)
{
  struct Case
  {
    float fuel;
    bool firesAfterOneFrame;
  };
  const Case cases[] = {{0.0f, false}, {-1.0f, false}, {0.05f, true}};
  for (const Case &c : cases)
  {
    ReleasePad(0);
    Step();
    Ship()->m_fuel = c.fuel;
    Trigger(255);
    Step();
    EXPECT_EQ(Ship()->m_firing, c.firesAfterOneFrame) << c.fuel;
    EXPECT_EQ(Emitter()->spawning, c.firesAfterOneFrame) << c.fuel;
  }
  // The last fuel burns away while the trigger is held: the beam stops.
  Step(6);
  EXPECT_FALSE(Ship()->m_firing);
  EXPECT_FALSE(Emitter()->spawning);
  EXPECT_TRUE(Beam()->m_particles.empty());
}

TEST_F(SaucerBeam, StaysOverTheWorldsPicture)
{
  SetPad(0, {0, 32767, 32767});
  Step(120);
  Vec3 at = Position(m_saucer);
  EXPECT_FLOAT_EQ(at.x, 960.0f);
  EXPECT_FLOAT_EQ(at.y, 540.0f);
  EXPECT_FLOAT_EQ(at.z, HEIGHT);
}
