// VantorFizz against Box2D 2.4 on the same scenes: milliseconds per step, best
// of five runs of 600 steps, all engines taking turns within each run so that
// a machine busy with other work slows them alike.
//
// Box2D is given each pair what our solver gives it:
// - friction: ours cancels a share of the sliding speed (the product of both
//   bodies' friction scales) at every iteration, with no bound from the
//   normal impulse, so any pair with a non-zero product ends up sticking. The
//   materials' friction coefficients are mixed but never read by our solver.
//   Box2D gets an unbounded Coulomb coefficient for such pairs and none for
//   the others;
// - restitution: ours bounces with half the smaller of the two materials'
//   restitutions (capped at 1), at any approach speed, so Box2D's pair gets
//   that value and no speed threshold;
// - density: mass per square metre, as ours has it (the turning inertia is
//   each engine's own: ours takes another formula for boxes);
// - pairs that our collision matrix only detects touch but are not solved;
// - ten velocity iterations, as ours has.
// VantorFizz has no continuous collision and never puts bodies to sleep, so
// the peer has continuous collision and sleeping off; Box2D with continuous
// collision on (its default) is printed beside it for reference. The ratio is
// VantorFizz over that peer (below 1: VantorFizz is faster). Each line gives
// the touching contacts per step (over all steps and over the last 100), the
// bodies still moving at the end and Box2D's sleepers. The two solvers are
// different methods (ours a sequential impulse with one positional push
// against statics, Box2D's with its own position solver), so the piles settle
// differently: where the counts part by more than a few percent, the line says
// the peer did other work, and its ratio is not a like-for-like figure.
//
// The quick cases alone (well under a minute):
//   bench_physics --benchmark_filter='Drop/(100|1000)/'
// and PHYSICS_BENCH_RUNS=1 cuts the runs per case to one.

#include "physicslib/CollisionGroups.h"
#include "physicslib/PhysicsSpace.h"
#include "physicslib/Scenes.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
  using namespace VantorFizz;
  using namespace VantorFizz::TestScenes;
  using Clock = std::chrono::steady_clock;

  constexpr int Steps = 600;
  // Our solver's impulse iterations per step; Box2D's position iterations
  // stay at its usual 3, ours having a positional pass of its own kind.
  constexpr int VelocityIterations = 10;
  constexpr int PositionIterations = 3;
  // Box2D's Coulomb bound for a pair that sticks: never reached.
  constexpr float Sticking = 1.0e6f;
  constexpr int SettledSteps = 100;
  constexpr int DefaultRuns = 5;
  constexpr float Gravity = 600.0f; // the library's gravity per unit of direction
  // A body slower than this (physics units, i.e. metres, per second) counts as at rest.
  constexpr float RestSpeed = 0.05f;

  int Runs()
  {
    const char *text = std::getenv("PHYSICS_BENCH_RUNS");
    int runs = text ? std::atoi(text) : DefaultRuns;
    return runs > 0 ? runs : DefaultRuns;
  }

  struct Result
  {
    double m_ms = 1e300; // the best run's milliseconds per step
    double m_contacts = 0.0;
    double m_settledContacts = 0.0;
    int m_moving = 0;
    int m_asleep = 0;

    void Keep(double totalMs, std::uint64_t contacts, std::uint64_t settled, int moving, int asleep)
    {
      m_ms = std::min(m_ms, totalMs / Steps);
      m_contacts = double(contacts) / Steps;
      m_settledContacts = double(settled) / SettledSteps;
      m_moving = moving;
      m_asleep = asleep;
    }
  };

  void RunVantorFizz(const Scene &scene, Result &result)
  {
    std::unique_ptr<PhysicsSpace> space(PhysicsSpace::Create(scene.m_timeStep, MetreScale));
    Build(scene, *space);
    std::uint64_t contacts = 0;
    std::uint64_t settled = 0;
    auto start = Clock::now();
    for (int i = 0; i < Steps; ++i)
    {
      space->Step();
      std::uint32_t count = space->GetManifoldCount();
      contacts += count;
      if (i >= Steps - SettledSteps)
        settled += count;
    }
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    int moving = 0;
    for (std::uint32_t i = 0; i < space->GetBodyCount(); ++i)
    {
      const PhysicsBody &body = space->GetBodyAt(i);
      if (!body.IsStatic() && body.m_velocity.Length() > RestSpeed)
        ++moving;
    }
    result.Keep(ms, contacts, settled, moving, 0);
  }

  // What one of our manifolds mixes for a pair, kept per fixture.
  struct PairRule
  {
    float m_frictionScale = 0.0f;
    float m_restitution = 0.0f;
    int m_group = 0;
  };

  class SameRules : public b2ContactListener
  {
  public:
    void PreSolve(b2Contact *contact, const b2Manifold *) override
    {
      const PairRule &a = Rule(contact->GetFixtureA());
      const PairRule &b = Rule(contact->GetFixtureB());
      if (GetCollisionResponse(a.m_group, b.m_group) != RESPONSE_RESOLVE)
      {
        contact->SetEnabled(false);
        return;
      }
      contact->SetFriction(a.m_frictionScale * b.m_frictionScale != 0.0f ? Sticking : 0.0f);
      // Below 0 ours slows the approach without stopping it; Box2D cannot.
      const float restitution = std::min(a.m_restitution, b.m_restitution);
      contact->SetRestitution(0.5f * std::clamp(restitution, 0.0f, 1.0f));
      contact->SetRestitutionThreshold(0.0f);
    }

  private:
    static const PairRule &Rule(b2Fixture *fixture)
    {
      return *reinterpret_cast<const PairRule *>(fixture->GetUserData().pointer);
    }
  };

  // The same bodies in metres = physics units; the collision matrix becomes
  // category and mask bits, the pairs that only detect then switched off
  // before each solve.
  void RunBox2D(const Scene &scene, bool continuous, Result &result)
  {
    Vec3 gravity;
    for (const BodySpec &entry : scene.m_bodies)
      if (entry.m_gravityDirection.LengthSquared() > 0.0f)
        gravity = entry.m_gravityDirection * Gravity;
    b2World world(b2Vec2(gravity.x, gravity.y));
    world.SetContinuousPhysics(continuous);
    world.SetAllowSleeping(false);
    SameRules rules;
    world.SetContactListener(&rules);
    std::vector<PairRule> pairRules(scene.m_bodies.size());
    std::size_t index = 0;
    for (const BodySpec &entry : scene.m_bodies)
    {
      bool isStatic = entry.m_material.m_density == 0.0f;
      bool moves = entry.m_velocity.LengthSquared() > 0.0f || entry.m_angularVelocity != 0.0f;
      b2BodyDef def;
      def.type = isStatic ? (moves ? b2_kinematicBody : b2_staticBody) : b2_dynamicBody;
      def.position.Set(entry.m_position.x / MetreScale, entry.m_position.y / MetreScale);
      def.angle = entry.m_rotation;
      def.linearVelocity.Set(entry.m_velocity.x / MetreScale, entry.m_velocity.y / MetreScale);
      def.angularVelocity = entry.m_angularVelocity;
      b2Body *body = world.CreateBody(&def);

      b2PolygonShape box;
      b2CircleShape circle;
      b2FixtureDef fixture;
      if (entry.m_kind == KIND_CIRCLE)
      {
        circle.m_radius = entry.m_width / MetreScale;
        fixture.shape = &circle;
      }
      else
      {
        box.SetAsBox(entry.m_width * 0.5f / MetreScale, entry.m_height * 0.5f / MetreScale);
        fixture.shape = &box;
      }
      fixture.density = isStatic ? 0.0f : entry.m_material.m_density;
      int group = entry.m_group >= 0 ? entry.m_group : (isStatic ? GROUP_STATIC : GROUP_RESOLVE);
      PairRule &rule = pairRules[index++];
      rule.m_frictionScale = entry.m_friction;
      rule.m_restitution = entry.m_material.m_restitution;
      rule.m_group = group;
      fixture.userData.pointer = reinterpret_cast<uintptr_t>(&rule);
      fixture.filter.categoryBits = static_cast<uint16>(1u << group);
      uint16 mask = 0;
      for (int other = 0; other < GROUP_COUNT; ++other)
        if (CollisionMatrix[group][other] != 0)
          mask = static_cast<uint16>(mask | (1u << other));
      fixture.filter.maskBits = mask;
      body->CreateFixture(&fixture);
    }

    // Box2D keeps a contact for every pair whose fattened bounds overlap;
    // only the touching ones match VantorFizz's manifolds. Counting them
    // walks the list, so only the steps themselves are timed.
    std::uint64_t contacts = 0;
    std::uint64_t settled = 0;
    Clock::duration elapsed{};
    for (int i = 0; i < Steps; ++i)
    {
      auto start = Clock::now();
      world.Step(scene.m_timeStep, VelocityIterations, PositionIterations);
      elapsed += Clock::now() - start;
      std::uint32_t count = 0;
      for (const b2Contact *c = world.GetContactList(); c; c = c->GetNext())
        count += c->IsTouching() ? 1u : 0u;
      contacts += count;
      if (i >= Steps - SettledSteps)
        settled += count;
    }
    int moving = 0;
    int asleep = 0;
    for (const b2Body *body = world.GetBodyList(); body; body = body->GetNext())
    {
      if (body->GetType() != b2_dynamicBody)
        continue;
      if (!body->IsAwake())
        ++asleep;
      if (body->GetLinearVelocity().Length() > RestSpeed)
        ++moving;
    }
    result.Keep(std::chrono::duration<double, std::milli>(elapsed).count(), contacts, settled, moving, asleep);
  }

  bool Near(double ours, double theirs)
  {
    return std::fabs(ours - theirs) <= 0.05 * std::max(std::fabs(ours), std::fabs(theirs));
  }

  // Both touching counts and the moving bodies within 5% of each other.
  bool SameWork(const Result &ours, const Result &peer)
  {
    return Near(ours.m_contacts, peer.m_contacts) && Near(ours.m_settledContacts, peer.m_settledContacts) &&
           Near(ours.m_moving, peer.m_moving);
  }

  void Compare(benchmark::State &state, const char *name, const Scene &scene)
  {
    Result vantorFizz;
    Result peer;       // Box2D, no continuous collision
    Result continuous; // Box2D as it comes
    int runs = Runs();
    for (auto _ : state)
      for (int run = 0; run < runs; ++run)
      {
        RunVantorFizz(scene, vantorFizz);
        RunBox2D(scene, false, peer);
        RunBox2D(scene, true, continuous);
      }
    double ratio = vantorFizz.m_ms / peer.m_ms;
    const bool same = SameWork(vantorFizz, peer);
    state.counters["vf_ms_step"] = vantorFizz.m_ms;
    state.counters["b2_ms_step"] = peer.m_ms;
    state.counters["b2ccd_ms_step"] = continuous.m_ms;
    state.counters[same ? "ratio_same_work" : "ratio_other_work"] = ratio;
    std::printf("%-15s bodies %5zu  ratio %.2f (VantorFizz / Box2D without continuous collision)%s\n", name,
                scene.m_bodies.size(), ratio,
                same ? ", the same work" : ": OTHER WORK, the contact or moving counts part by more than 5%");
    auto line = [](const char *engine, const Result &r) {
      std::printf("    %-30s %8.4f ms/step  touching %7.1f/step (settled %7.1f)  moving at end %5d  asleep %d\n",
                  engine, r.m_ms, r.m_contacts, r.m_settledContacts, r.m_moving, r.m_asleep);
    };
    line("VantorFizz", vantorFizz);
    line("Box2D, no continuous (peer)", peer);
    line("Box2D, continuous collision", continuous);
    std::fflush(stdout);
  }

  void BM_Drop(benchmark::State &state)
  {
    int count = static_cast<int>(state.range(0));
    char name[32];
    std::snprintf(name, sizeof name, "drop %d", count);
    Compare(state, name, MakeDropScene(count));
  }

  void BM_Arena(benchmark::State &state) { Compare(state, "arena 4/200/50", MakeArenaScene(200, 50)); }
}

BENCHMARK(BM_Drop)->Arg(100)->Arg(1000)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Arena)->Iterations(1)->Unit(benchmark::kMillisecond);
