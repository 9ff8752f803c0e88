/*
 * Fires weapons at known aims and checks the trail on the spawned shots: the emitter's burst
 * settings, the start directions in the particle system and the number of particles afterwards.
 * Directions are read straight after Fire, before a frame runs, and components are fetched again
 * after longer stepping. Angles are in radians and are compared only after wrapping, since two
 * equal directions can differ by a full turn.
 */
#include "components/combat/players/PlayerFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "components/combat/weapons/Missile.h"
#include "components/combat/weapons/Pistol.h"
#include "components/combat/weapons/Shotgun.h"
#include "components/graphics/ParticleEmitters.h"
#include "components/graphics/ParticleSystem.h"

using namespace Framework;
using namespace Framework::Testing;

// Every projectile carries its trail: a particle system fed by a circle
// emitter. The weapon turns the emitter into one short burst and lays the
// trail's start directions along the shot.
namespace
{
  constexpr float kPi = 3.14159265f;
  constexpr int kBurst = 5;

  class ProjectileTrails : public PlayerTest
  {
  protected:
    GameplayOptions Options() const override { return GameplayOptions::DrawnSilent(); }

    void SetUp() override
    {
      PlayerTest::SetUp();
      // A hidden space still updates its particles, which the burst counts below depend on.
      Space()->m_hidden = true;
      for (const char *name : {"Bullet", "Bullet_shot", "Missile"})
      {
        Handle model = MakeObject({EComponent::CircleCollider, EComponent::ParticleSystem,
                                   EComponent::ParticleCircleEmitter});
        // Spawning constantly, as an effect would: the weapon makes it one burst.
        auto *emitter = Component<ParticleCircleEmitter>(model, EComponent::ParticleCircleEmitter);
        emitter->spawning = true;
        // Far from the 0.001 the weapon sets, so a weapon that left the emitter alone would be
        // noticed.
        emitter->timed = 5.0f;
        emitter->m_amount.m_startMin = static_cast<float>(kBurst);
        DefineArchetype(name, model);
      }
      Step();
    }

    static float AngleOf(const Vec3 &v) { return std::atan2(v.y, v.x); }

    // The trail's start range, as the middle direction's angle.
    static float TrailAngle(const ParticleSystem &trail)
    {
      // Averaging the vectors and not their angles keeps the middle right at the half turn: 170
      // and -170 degrees give 180 and not 0. The middle vector is shorter than the two, but only
      // its angle is used.
      const Vec3 &a = trail.direction.m_startMin;
      const Vec3 &b = trail.direction.m_startMax;
      return AngleOf(Vec3((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f));
    }

    // Brings an angle into -kPi to kPi by whole turns: 1.5 kPi becomes -0.5 kPi. Without it, a
    // difference of nearly a full turn would fail the comparison with 0.
    static float Wrapped(float angle)
    {
      while (angle > kPi)
        angle -= 2.0f * kPi;
      while (angle < -kPi)
        angle += 2.0f * kPi;
      return angle;
    }
  };
}

TEST_F(ProjectileTrails, EachShotBurstsOnceAlongItsAim)
{
  struct Case
  {
    const char *weapon;
    const char *archetype;
    Vec3 aim;
  };
  // Gives the diagonal aims a length of 1, like the straight ones.
  const float d = std::sqrt(0.5f);
  const Case cases[] = {
    {"Pistol", "Bullet", Vec3(1, 0, 0)},   {"Pistol", "Bullet", Vec3(0, 1, 0)},
    {"Pistol", "Bullet", Vec3(-d, d, 0)},  {"Pistol", "Bullet", Vec3(0, -1, 0)},
    {"Missile", "Missile", Vec3(-1, 0, 0)}, {"Missile", "Missile", Vec3(d, -d, 0)},
  };
  Handle player = MakePlayer(1, Vec3(0, 0, 0));
  Step();
  Pistol pistol;
  Missile missile;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.weapon) + " aiming " + std::to_string(c.aim.x) + ", " + std::to_string(c.aim.y));
    Controller(player)->m_aim = c.aim;
    // The cast gives both branches the common type Weapon, so that the reference binds to the
    // weapon itself.
    Weapon &weapon = std::string(c.weapon) == "Pistol" ? static_cast<Weapon &>(pistol) : missile;
    weapon.Fire(Object(player));
    std::vector<Handle> shots = ObjectsOf(c.archetype);
    ASSERT_EQ(shots.size(), 1u);
    auto *emitter = Component<ParticleCircleEmitter>(shots[0], EComponent::ParticleCircleEmitter);
    auto *trail = Component<ParticleSystem>(shots[0], EComponent::ParticleSystem);
    ASSERT_NE(emitter, nullptr);
    ASSERT_NE(trail, nullptr);
    EXPECT_FALSE(emitter->spawning);
    EXPECT_TRUE(emitter->timedSpawning);
    // Shorter than a frame, so the burst is over after the first one and timedSpawning is found
    // off later.
    EXPECT_FLOAT_EQ(emitter->timed, 0.001f);
    // The default range fans around "up"; turned, it fans around the aim.
    EXPECT_NEAR(Wrapped(TrailAngle(*trail) - AngleOf(c.aim)), 0.0f, 1e-4f);
    // The turn that takes "up" to the aim. For an aim of (1, 0) it is -90 degrees, and the default
    // start corner (-1, 1) becomes (1, 1).
    const float turn = AngleOf(c.aim) - kPi / 2.0f;
    EXPECT_NEAR(trail->direction.m_startMin.x, std::cos(turn) * -1.0f - std::sin(turn) * 1.0f, 1e-4f);
    EXPECT_NEAR(trail->direction.m_startMin.y, std::sin(turn) * -1.0f + std::cos(turn) * 1.0f, 1e-4f);
    // The end range is left as it was.
    EXPECT_FLOAT_EQ(trail->direction.m_endMin.x, 0.0f);
    EXPECT_FLOAT_EQ(trail->direction.m_endMin.y, 1.0f);
    // One burst, then nothing more however long the shot flies.
    Step();
    EXPECT_EQ(trail->m_particles.size(), static_cast<size_t>(kBurst));
    Step(10);
    // Fetched again after the frames have run. From here the count may fall as particles end, but
    // it must not grow.
    trail = Component<ParticleSystem>(shots[0], EComponent::ParticleSystem);
    ASSERT_NE(trail, nullptr);
    EXPECT_LE(trail->m_particles.size(), static_cast<size_t>(kBurst));
    EXPECT_FALSE(Component<ParticleCircleEmitter>(shots[0], EComponent::ParticleCircleEmitter)->timedSpawning);
    // The next case expects exactly one shot of its archetype, so this one has to go.
    Object(shots[0])->Destroy();
    Step();
  }
}

// The shotgun's side pellets turn their trails once more, by the aim's angle
// less the pellet's own.
TEST_F(ProjectileTrails, ShotgunTurnsEachPelletsTrailFurther)
{
  Handle player = MakePlayer(1, Vec3(0, 0, 0));
  Step();
  // A unit vector at about 53.13 degrees, off the axes and diagonals, so that a wrong sign in a
  // turn shows up.
  const Vec3 aim(0.6f, 0.8f, 0.0f);
  Controller(player)->m_aim = aim;
  Shotgun shotgun;
  shotgun.Fire(Object(player));
  std::vector<Handle> pellets = ObjectsOf("Bullet_shot");
  ASSERT_EQ(pellets.size(), 9u);
  int offAim = 0;
  for (Handle pellet : pellets)
  {
    auto *trail = Component<ParticleSystem>(pellet, EComponent::ParticleSystem);
    auto *body = Component<RigidBody>(pellet, EComponent::CircleCollider);
    auto *emitter = Component<ParticleCircleEmitter>(pellet, EComponent::ParticleCircleEmitter);
    ASSERT_NE(trail, nullptr);
    ASSERT_NE(body, nullptr);
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(emitter->timedSpawning);
    EXPECT_FALSE(emitter->spawning);
    const float flight = AngleOf(body->GetVelocity());
    // The trail leans to the other side of the aim by as much as the pellet does. With the aim at
    // 53.13 degrees, a pellet flying at 71.13 has its trail at 35.13, while the middle pellet's
    // trail follows the aim.
    const float expected = AngleOf(aim) + (AngleOf(aim) - flight);
    EXPECT_NEAR(Wrapped(TrailAngle(*trail) - expected), 0.0f, 1e-4f) << "pellet flying at " << flight;
    // Neighbouring pellets are 4.5 degrees or about 0.079 apart, so 0.01 separates the middle one
    // from the other eight. That count shows that the fan really spread and the check above was
    // not passed by nine equal angles.
    if (std::fabs(Wrapped(flight - AngleOf(aim))) > 0.01f)
      ++offAim;
  }
  EXPECT_EQ(offAim, 8);
}

// A projectile without a trail is still fired.
TEST_F(ProjectileTrails, AProjectileWithoutATrailFliesAsBefore)
{
  // Neither particle system nor emitter, so the weapon has to cope with both being absent.
  Handle model = MakeObject({EComponent::CircleCollider});
  DefineArchetype("Plain", model);
  Step();
  Handle player = MakePlayer(1, Vec3(0, 0, 0));
  Step();
  Controller(player)->m_aim = Vec3(1, 0, 0);
  Pistol pistol;
  // Called directly because it takes the archetype's name and the speed, which Fire does not.
  GameObject *shot = pistol.SpawnProjectile(Object(player), "Plain", 1000.0f);
  ASSERT_NE(shot, nullptr);
  EXPECT_NEAR(shot->GetComponent<RigidBody>(EComponent::CircleCollider)->GetVelocity().x, 1000.0f, 0.5f);
}
