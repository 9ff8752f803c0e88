// VantorFizz against Box2D 2.4 on the same scenes: milliseconds per step, best
// of five runs of 600 steps, all engines taking turns within each run so that
// a machine busy with other work slows them alike.
//
// VantorFizz has no continuous collision and never puts bodies to sleep, so
// the peer is Box2D with continuous collision off and sleeping off; Box2D
// with continuous collision on (its default) is printed beside it for
// reference. The ratio is VantorFizz over that peer (below 1: VantorFizz is
// faster). To show that both worlds do the same work, each line gives the
// touching contacts per step (over all steps and over the last 100, when the
// pile has settled), the bodies still moving at the end and Box2D's sleepers.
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
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
  using namespace VantorFizz;
  using namespace VantorFizz::TestScenes;
  using Clock = std::chrono::steady_clock;

  constexpr int Steps = 600;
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

  // The same bodies in metres = physics units; the collision matrix becomes
  // category and mask bits (pairs that only detect are simply colliding here).
  void RunBox2D(const Scene &scene, bool continuous, Result &result)
  {
    Vec3 gravity;
    for (const BodySpec &entry : scene.m_bodies)
      if (entry.m_gravityDirection.LengthSquared() > 0.0f)
        gravity = entry.m_gravityDirection * Gravity;
    b2World world(b2Vec2(gravity.x, gravity.y));
    world.SetContinuousPhysics(continuous);
    world.SetAllowSleeping(false);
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
      fixture.friction = 0.5f;
      fixture.restitution = std::clamp(entry.m_material.m_restitution, 0.0f, 1.0f);
      int group = entry.m_group >= 0 ? entry.m_group : (isStatic ? GROUP_STATIC : GROUP_RESOLVE);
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
      world.Step(scene.m_timeStep, 8, 3);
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
    state.counters["vf_ms_step"] = vantorFizz.m_ms;
    state.counters["b2_ms_step"] = peer.m_ms;
    state.counters["b2ccd_ms_step"] = continuous.m_ms;
    state.counters["ratio"] = ratio;
    std::printf("%-15s bodies %5zu  ratio %.2f (VantorFizz / Box2D without continuous collision)\n", name,
                scene.m_bodies.size(), ratio);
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
