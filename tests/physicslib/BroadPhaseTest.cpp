#include "physicslib/PhysicsSpace.h"
#include "physicslib/EquivalenceFixture.h"
#include "physicslib/Scenes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace VantorFizz
{
  namespace
  {
    using namespace TestScenes;

    TEST_F(EquivalenceFixture, MixedSceneMatchesTheFullPairWalkBitForBit)
    {
      Build(MakeMixedScene());
      StepAndCompare(400);
    }

    TEST_F(EquivalenceFixture, DropSceneMatchesTheFullPairWalkBitForBit)
    {
      Build(MakeDropScene(300, 5));
      StepAndCompare(200);
    }

    TEST_F(EquivalenceFixture, ArenaSceneMatchesTheFullPairWalkBitForBit)
    {
      Build(MakeArenaScene(100, 30));
      StepAndCompare(300);
    }

    TEST_F(EquivalenceFixture, DegenerateBoxesArePairedWithEverything)
    {
      // A box of zero width has two zero face normals: for circles it is an
      // endless strip, which no finite bound covers.
      Scene scene = MakeMixedScene(11);
      BodySpec strip;
      strip.m_position = Vec3(0, 0, 0);
      strip.m_width = 0.0f;
      strip.m_height = 40.0f;
      strip.m_material = Static;
      scene.m_bodies.push_back(strip);
      BodySpec inverted = strip;
      inverted.m_position = Vec3(100, 50, 0);
      inverted.m_width = -20.0f;
      inverted.m_height = 20.0f;
      scene.m_bodies.push_back(inverted);
      Build(scene);
      StepAndCompare(100);
    }

    TEST(BroadPhaseTest, CircleNearATurnedBoxCornerIsFound)
    {
      // Box of 2 x 2 units turned by 45 degrees; the circle sits in the corner
      // region of the box's local (1, 1) corner, beyond a radius-wide bound.
      for (bool broadPhase : {false, true})
      {
        std::unique_ptr<PhysicsSpace> space(PhysicsSpace::Create(TimeStep, 1.0f));
        space->SetBroadPhase(broadPhase);
        space->AddBody(KIND_RECTANGLE, &Static, false, Vec3(0, 0, 0), 2, 2, 0.78539819f, 1);
        space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(0, 2.68f, 0), 1, 0, 0, 2);
        space->Step();
        EXPECT_EQ(space->GetManifoldCount(), 1u) << "broad phase " << broadPhase;
      }
    }
  }
}
