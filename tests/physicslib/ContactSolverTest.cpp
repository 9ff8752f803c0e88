#include "physicslib/EquivalenceFixture.h"
#include "physicslib/PhysicsSpace.h"
#include "physicslib/Scenes.h"

#include <gtest/gtest.h>

#include <random>

namespace VantorFizz
{
  namespace
  {
    using namespace TestScenes;

    TEST_F(EquivalenceFixture, MixedSceneSolvesLikeOneManifoldAtATimeBitForBit)
    {
      Build(WithCallbacks(MakeMixedScene()), &OneManifoldAtATime);
      StepAndCompare(400);
    }

    TEST_F(EquivalenceFixture, DropSceneSolvesLikeOneManifoldAtATimeBitForBit)
    {
      Build(WithCallbacks(MakeDropScene(300, 5)), &OneManifoldAtATime);
      StepAndCompare(200);
    }

    TEST_F(EquivalenceFixture, ArenaSceneSolvesLikeOneManifoldAtATimeBitForBit)
    {
      Build(WithCallbacks(MakeArenaScene(100, 30)), &OneManifoldAtATime);
      StepAndCompare(300);
    }

    // Depth along z, signed zeros on moving and static bodies, bodies of
    // negative mass and contacts whose effective mass cancels: every lane
    // must still follow the plain walk.
    TEST_F(EquivalenceFixture, OddBodiesSolveLikeOneManifoldAtATimeBitForBit)
    {
      Scene scene = WithCallbacks(MakeMixedScene(17));
      std::mt19937 rng(23);
      std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
      int i = 0;
      for (BodySpec &entry : scene.m_bodies)
      {
        if (entry.m_material.m_density == 0.0f)
        {
          // A static body at rest with signed zeros: a contact turns them
          // into plain zeros, which later contacts then read.
          if (entry.m_velocity.x == 0.0f && entry.m_angularVelocity == 0.0f)
          {
            entry.m_velocity = Vec3(-0.0f, -0.0f, -0.0f);
            entry.m_angularVelocity = -0.0f;
          }
          continue;
        }
        switch (i++ % 5)
        {
        case 0:
          entry.m_position.z = unit(rng) * 4.0f;
          entry.m_velocity.z = unit(rng) * 50.0f;
          break;
        case 1:
          entry.m_material.m_density = -entry.m_material.m_density;
          break;
        case 2:
          entry.m_velocity = Vec3(-0.0f, -0.0f, -0.0f);
          entry.m_angularVelocity = -0.0f;
          entry.m_friction = 0.0f;
          break;
        case 3:
          entry.m_gravityDirection = Vec3(0.0f, -0.05f, 0.01f);
          break;
        default:
          break;
        }
      }
      // A pair of bodies of opposite mass: their effective mass is 0.
      BodySpec plus;
      plus.m_kind = KIND_CIRCLE;
      plus.m_position = Vec3(200, 200, 0);
      plus.m_width = 10.0f;
      plus.m_friction = 1.0f;
      BodySpec minus = plus;
      minus.m_position = Vec3(200, 212, 0);
      minus.m_material.m_density = -plus.m_material.m_density;
      scene.m_bodies.push_back(plus);
      scene.m_bodies.push_back(minus);
      Build(scene, &OneManifoldAtATime);
      StepAndCompare(40);
    }
  }
}
