// VantorFizz against Box2D 2.4 on the same scenes: milliseconds per step, best
// of five runs of 600 steps, and the ratio (below 1 means VantorFizz is faster).

#include "physicslib/CollisionGroups.h"
#include "physicslib/PhysicsSpace.h"
#include "physicslib/Scenes.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace
{
  using namespace VantorFizz;
  using namespace VantorFizz::TestScenes;
  using Clock = std::chrono::steady_clock;

  constexpr int Steps = 600;
  constexpr int Runs = 5;
  constexpr float Gravity = 600.0f; // the library's gravity per unit of direction

  double RunVantorFizz(const Scene &scene, std::uint32_t &manifolds)
  {
    std::unique_ptr<PhysicsSpace> space(PhysicsSpace::Create(scene.m_timeStep, MetreScale));
    Build(scene, *space);
    manifolds = 0;
    auto start = Clock::now();
    for (int i = 0; i < Steps; ++i)
    {
      space->Step();
      manifolds += space->GetManifoldCount();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }

  // The same bodies in metres = physics units; the collision matrix becomes
  // category and mask bits (pairs that only detect are simply colliding here).
  double RunBox2D(const Scene &scene, std::uint32_t &contacts)
  {
    Vec3 gravity;
    for (const BodySpec &entry : scene.m_bodies)
      if (entry.m_gravityDirection.LengthSquared() > 0.0f)
        gravity = entry.m_gravityDirection * Gravity;
    b2World world(b2Vec2(gravity.x, gravity.y));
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

    contacts = 0;
    auto start = Clock::now();
    for (int i = 0; i < Steps; ++i)
    {
      world.Step(scene.m_timeStep, 8, 3);
      contacts += static_cast<std::uint32_t>(world.GetContactCount());
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }

  void Compare(benchmark::State &state, const char *name, const Scene &scene)
  {
    double bestVantorFizz = 1e300;
    double bestBox2D = 1e300;
    std::uint32_t manifolds = 0;
    std::uint32_t contacts = 0;
    for (auto _ : state)
      for (int run = 0; run < Runs; ++run)
      {
        bestVantorFizz = std::min(bestVantorFizz, RunVantorFizz(scene, manifolds));
        bestBox2D = std::min(bestBox2D, RunBox2D(scene, contacts));
      }
    double vantorFizz = bestVantorFizz / Steps;
    double box2D = bestBox2D / Steps;
    state.counters["vf_ms_step"] = vantorFizz;
    state.counters["b2_ms_step"] = box2D;
    state.counters["ratio"] = vantorFizz / box2D;
    std::printf("%-22s bodies %5zu  VantorFizz %.4f ms/step (%.0f manifolds/step)  Box2D %.4f ms/step (%.0f "
                "contacts/step)  ratio %.2f\n",
                name, scene.m_bodies.size(), vantorFizz, double(manifolds) / Steps, box2D, double(contacts) / Steps,
                vantorFizz / box2D);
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
