/*
 * Exercises the public interface of the physics space: unit conversion, handle lookup,
 * integration, collision callbacks and removal from the body pool. Most tests create bodies
 * through the fixture's helpers, change them by handle, and read back either the world-unit
 * getters or the stored body itself. The callback tests connect a recorder to the space through
 * its user data, so that code running in the middle of a step can try to add or remove bodies.
 * Pool order matters throughout, because it decides both the order of reported pairs and which
 * body moves when another is removed.
 */
#include "physicslib/PhysicsSpace.h"
#include "physicslib/Scenes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VantorFizz
{
  namespace
  {
    using namespace TestScenes;

    class SpaceFixture : public ::testing::Test
    {
    protected:
      SpaceFixture() : m_space(PhysicsSpace::Create(TimeStep, MetreScale)) {}

      // The size is the full side length of a square, so a Box of 12 has its corners 6 from the
      // centre, whereas Ball takes a radius.
      Handle Box(Vec3 position, float size = 12.0f, const PhysicsMaterial &material = Wood, std::uint32_t user = 0)
      {
        return m_space->AddBody(KIND_RECTANGLE, &material, false, position, size, size, 0.0f, user);
      }
      Handle Ball(Vec3 position, float radius = 12.0f, const PhysicsMaterial &material = Wood, std::uint32_t user = 0)
      {
        return m_space->AddBody(KIND_CIRCLE, &material, false, position, radius, 0.0f, 0.0f, user);
      }

      std::unique_ptr<PhysicsSpace> m_space;
    };

    TEST_F(SpaceFixture, UnitsAreDividedOnTheWayInAndMultipliedOnTheWayOut)
    {
      Handle h = Box(Vec3());
      m_space->SetBodyPosition(h, Vec3(64, 32, 0));
      // The stored body holds physics units: 64 / 32 = 2 and 32 / 32 = 1. The getter multiplies
      // back by 32.
      EXPECT_EQ(m_space->GetBody(h)->m_position, Vec3(2, 1, 0));
      EXPECT_EQ(m_space->GetBodyPosition(h), Vec3(64, 32, 0));
      m_space->SetBodyVelocity(h, Vec3(32, 0, 0));
      m_space->AddBodyVelocity(h, Vec3(0, 64, 0));
      EXPECT_EQ(m_space->GetBody(h)->m_velocity, Vec3(1, 2, 0));
      EXPECT_EQ(m_space->GetBodyVelocity(h), Vec3(32, 64, 0));
      // Gravity direction and angular velocity are not lengths in world units, so they pass
      // through unscaled.
      m_space->SetBodyGravityDirection(h, Vec3(0, -1, 0));
      EXPECT_EQ(m_space->GetBodyGravityDirection(h), Vec3(0, -1, 0));
      m_space->SetBodyAngVelocity(h, 2.0f);
      m_space->AddBodyAngVelocity(h, 0.5f);
      EXPECT_EQ(m_space->GetBodyAngVelocity(h), 2.5f);
    }

    TEST_F(SpaceFixture, UpDirectionSetsTheOrientation)
    {
      Handle h = Box(Vec3());
      m_space->SetBodyUpDirection(h, Vec3(0, 1, 0));
      EXPECT_EQ(m_space->GetBodyRotation(h), 0.0f);
      m_space->SetBodyUpDirection(h, Vec3(1, 0, 0));
      // Rotation is the counterclockwise angle from +Y to the up direction, so pointing up along
      // +X is a quarter turn clockwise, or minus half pi.
      EXPECT_EQ(m_space->GetBodyRotation(h), -1.5707964f);
    }

    TEST_F(SpaceFixture, BoxVerticesStayLocalAndUpNormalTurns)
    {
      Handle box = Box(Vec3(100, 100, 0));
      Handle ball = Ball(Vec3());
      // Neither the position of (100, 100) nor the rotation may leak into the vertex, which stays
      // at half the size, (6, 6).
      for (float rotation : {0.0f, 1.0f})
      {
        m_space->SetBodyRotation(box, rotation);
        EXPECT_EQ(m_space->GetBodyVertex(box, 0), Vec3(6, 6, 0));
      }
      // A counterclockwise quarter turn takes the local up normal (0, 1) to (-1, 0). The tolerance
      // absorbs the rounding of sine and cosine.
      m_space->SetBodyRotation(box, 1.5707964f);
      Vec3 up = m_space->GetBodyUpNormal(box);
      EXPECT_NEAR(up.x, -1.0f, 1e-6f);
      EXPECT_NEAR(up.y, 0.0f, 1e-6f);
      EXPECT_EQ(m_space->GetBodyVertexCount(box), 4);
      EXPECT_EQ(m_space->GetBodyVertexCount(ball), 0);
      // A circle has no vertices or edges, so these queries answer with a zero vector instead of
      // reading out of range.
      EXPECT_EQ(m_space->GetBodyVertex(ball, 0), Vec3());
      EXPECT_EQ(m_space->GetBodyUpNormal(ball), Vec3());
      // An index from a script beyond the box's four vertices reads as zero.
      EXPECT_EQ(m_space->GetBodyVertex(box, 4), Vec3());
    }

    TEST_F(SpaceFixture, NullStaleAndShapeHandlesNameNoBody)
    {
      Handle h = Box(Vec3(32, 0, 0));
      // Taken before the removal, because the body pointer is no longer available afterwards.
      Handle shape = m_space->GetBody(h)->m_shape->GetHandle();
      m_space->RemoveBody(h);
      Handle other = Box(Vec3(64, 0, 0)); // reuses the entries with a new generation
      // The stale h has the same index as the live body, so only the generation tells them apart.
      // A lookup that ignored it would let the setters below alter the new box.
      for (Handle bad : {Handle::null, h, shape, Handle(0xFFFFu), Handle(16384u)})
      {
        m_space->SetBodyPosition(bad, Vec3(1000, 1000, 0));
        m_space->AddBodyVelocity(bad, Vec3(1, 1, 0));
        m_space->SetBodySize(bad, 1000, 1000);
        m_space->SetBodyRotation(bad, 3.0f);
        m_space->RemoveBody(bad);
        EXPECT_EQ(m_space->GetBodyPosition(bad), Vec3());
        EXPECT_EQ(m_space->GetBodyVertexCount(bad), 0);
        EXPECT_EQ(m_space->GetBody(bad), nullptr);
      }
      // The surviving body proves that none of the bad handles reached it: it was neither moved,
      // turned nor removed.
      ASSERT_EQ(m_space->GetBodyCount(), 1u);
      EXPECT_EQ(m_space->GetBodyPosition(other), Vec3(64, 0, 0));
      EXPECT_EQ(m_space->GetBodyRotation(other), 0.0f);
    }

    TEST_F(SpaceFixture, UnknownKindAndGroupAreRefused)
    {
      // Kind 2 is neither rectangle nor circle. The refusal must come back as a null handle and
      // leave no half-made body in the pool.
      EXPECT_EQ(m_space->AddBody(2, &Wood, false, Vec3(), 1, 1, 0, 0), Handle::null);
      EXPECT_EQ(m_space->GetBodyCount(), 0u);
      Handle h = Box(Vec3());
      // Group numbers outside the accepted range are ignored, so the body keeps the group it was
      // given on creation.
      m_space->SetBodyCollisionGroup(h, 15);
      m_space->SetBodyCollisionGroup(h, -1);
      EXPECT_EQ(m_space->GetBodyCollisionGroup(h), GROUP_RESOLVE);
      m_space->SetBodyCollisionGroup(h, GROUP_PLAYER1);
      EXPECT_EQ(m_space->GetBodyCollisionGroup(h), GROUP_PLAYER1);
    }

    struct MotionCase
    {
      const char *m_name;
      PhysicsMaterial m_material;
      bool m_gravityOn;
      Vec3 m_force;      // world units, applied before the first step only
      Vec3 m_velocity;   // world units per second
      float m_timeStep;
      Vec3 m_velocity1;  // physics units per second, after one step
      Vec3 m_velocity2;  // and after the second
    };

    class MotionTest : public ::testing::TestWithParam<MotionCase>
    {
    };

    // Velocity is updated first and the new velocity moves the body. In the Gravity case one step
    // of 0.0167 s gives -10.02, and the position becomes -10.02 * 0.0167, about -0.167. An
    // explicit scheme would still have the body at 0 after that step.
    TEST_P(MotionTest, OneStepIntegratesSemiImplicitly)
    {
      const MotionCase &c = GetParam();
      std::unique_ptr<PhysicsSpace> space(PhysicsSpace::Create(c.m_timeStep, MetreScale));
      Handle h = space->AddBody(KIND_RECTANGLE, &c.m_material, false, Vec3(), 32, 32, 0, 0);
      space->SetBodyGravityDirection(h, Vec3(0, -1, 0));
      if (!c.m_gravityOn)
        space->SetBodyGravityOff(h);
      space->SetBodyVelocity(h, c.m_velocity);
      // The ForceOneFrameOnly case applies 96 / 0.0167 world units, which is 3 / 0.0167 in physics
      // units. Divided by mass 3 and multiplied by the step, that adds exactly 1 unit per second.
      space->AddBodyForce(h, c.m_force);
      space->Step();
      const PhysicsBody *body = space->GetBody(h);
      EXPECT_NEAR(body->m_velocity.x, c.m_velocity1.x, 1e-4f);
      EXPECT_NEAR(body->m_velocity.y, c.m_velocity1.y, 1e-4f);
      // The new velocity moved the body.
      EXPECT_NEAR(body->m_position.y, c.m_velocity1.y * c.m_timeStep, 1e-5f);
      // Forces are cleared by the step that uses them, which is why the second expected velocity
      // equals the first when only a force acted.
      EXPECT_EQ(body->m_force, Vec3());
      space->Step();
      EXPECT_NEAR(body->m_velocity.x, c.m_velocity2.x, 1e-4f);
      EXPECT_NEAR(body->m_velocity.y, c.m_velocity2.y, 1e-4f);
    }

    // A 32 x 32 Wood box has mass 3 (area 1).
    INSTANTIATE_TEST_SUITE_P(
      Cases, MotionTest,
      ::testing::Values(
        MotionCase{"Gravity", Wood, true, Vec3(), Vec3(), TimeStep, Vec3(0, -10.02f, 0), Vec3(0, -20.04f, 0)},
        MotionCase{"GravityOff", Wood, false, Vec3(), Vec3(), TimeStep, Vec3(), Vec3()},
        MotionCase{"ForceOneFrameOnly", Wood, false, Vec3(96 / 0.0167f, 0, 0), Vec3(), TimeStep, Vec3(1, 0, 0),
                   Vec3(1, 0, 0)},
        MotionCase{"StaticIgnoresGravityButMoves", Static, true, Vec3(1000, 0, 0), Vec3(0, 32, 0), TimeStep,
                   Vec3(0, 1, 0), Vec3(0, 1, 0)},
        MotionCase{"ZeroStepFreezes", Wood, true, Vec3(), Vec3(0, 32, 0), 0.0f, Vec3(0, 1, 0), Vec3(0, 1, 0)}),
      [](const ::testing::TestParamInfo<MotionCase> &info) { return std::string(info.param.m_name); });

    // A collision callback that records every call and can act on the space.
    struct Recorder
    {
      // Positions are copied at the time of the call, because the manifold only points to bodies
      // that go on changing after it.
      struct Call
      {
        std::uint32_t m_a, m_b;
        Vec3 m_positionA, m_positionB;
      };
      PhysicsSpace *m_space = nullptr;
      std::vector<Call> m_calls;
      std::vector<Handle> m_added;
      // Left at its default it names no body, so the removal in the first call then does nothing.
      Handle m_removeOnFirstCall;

      // Static so that it can be passed as a plain function pointer. The space hands back its user
      // data, from which the recorder is recovered.
      static void Callback(std::uint32_t a, std::uint32_t b, void *user, PhysicsManifold *m)
      {
        Recorder &self = *static_cast<Recorder *>(user);
        self.m_calls.push_back(Call{a, b, m->m_bodyA->m_position, m->m_bodyB->m_position});
        // Every call tries to create a body during the step, and the returned handle is kept so
        // that a test can check the refusal.
        self.m_added.push_back(self.m_space->AddBody(KIND_CIRCLE, &Wood, false, Vec3(), 1, 0, 0, 99));
        // The call has already been pushed, so a size of 1 means this is the first one.
        if (self.m_calls.size() == 1)
          self.m_space->RemoveBody(self.m_removeOnFirstCall);
      }
    };

    // The base fixture has created the space before this constructor runs, so its pointer can be
    // stored in the recorder and the callback registered straight away.
    class CallbackFixture : public SpaceFixture
    {
    protected:
      CallbackFixture()
      {
        m_recorder.m_space = m_space.get();
        m_space->SetUserData(&m_recorder);
        m_space->SetCollisionCallback(&Recorder::Callback);
      }
      Recorder m_recorder;
    };

    TEST_F(CallbackFixture, CallbacksFollowPoolPairOrderAfterIntegration)
    {
      // Three overlapping circles, pool slots 0, 1, 2; body 1 asks for callbacks.
      Handle a = Ball(Vec3(0, 0, 0), 12, Wood, 10);
      Handle b = Ball(Vec3(10, 0, 0), 12, Wood, 11);
      // The centres of a and c are 20 apart with radii adding up to 24, so they touch too. That
      // pair makes a manifold but no call, since neither body asks for callbacks.
      Handle c = Ball(Vec3(20, 0, 0), 12, Wood, 12);
      Handle far = Ball(Vec3(500, 0, 0), 12, Wood, 13);
      m_space->SetBodyCollisionCallback(b, true);
      // Asking for callbacks without touching anything must not produce a call.
      m_space->SetBodyCollisionCallback(far, true);
      m_space->Step();
      ASSERT_EQ(m_recorder.m_calls.size(), 2u);
      EXPECT_EQ(m_recorder.m_calls[0].m_a, 10u);
      EXPECT_EQ(m_recorder.m_calls[0].m_b, 11u);
      EXPECT_EQ(m_recorder.m_calls[1].m_a, 11u);
      EXPECT_EQ(m_recorder.m_calls[1].m_b, 12u);
      // Reported after integration: the manifold's bodies already moved apart.
      EXPECT_EQ(m_recorder.m_calls[0].m_positionA, m_space->GetBody(a)->m_position);
      // The recorded position equals the final one, so the callback saw the body after the step
      // had moved it.
      EXPECT_EQ(m_recorder.m_calls[1].m_positionB, m_space->GetBody(c)->m_position);
      EXPECT_EQ(m_space->GetManifoldCount(), 3u); // (a,b), (a,c), (b,c)
    }

    TEST_F(CallbackFixture, CreationDuringAStepIsRefused)
    {
      Handle a = Ball(Vec3(0, 0, 0), 12, Wood, 1);
      Ball(Vec3(10, 0, 0), 12, Wood, 2);
      m_space->SetBodyCollisionCallback(a, true);
      // One overlapping pair gives one call and therefore one attempt to create a body. The count
      // below stays at 2.
      m_space->Step();
      ASSERT_EQ(m_recorder.m_added.size(), 1u);
      EXPECT_EQ(m_recorder.m_added[0], Handle::null);
      EXPECT_EQ(m_space->GetBodyCount(), 2u);
      EXPECT_FALSE(m_space->IsLocked());
      // Unlocked again after the step.
      EXPECT_NE(Ball(Vec3(300, 0, 0)), Handle::null);
    }

    TEST_F(CallbackFixture, BodyRemovedInACallbackLeavesAfterTheStep)
    {
      // Pool: 0 a, 1 b, 2 c, 3 d. a touches b and c; c touches d. Removing b in
      // the first callback must not let d's data show up as b's, nor move d
      // into b's slot before the step ends.
      Handle a = Ball(Vec3(0, 0, 0), 12, Wood, 1);
      Handle b = Ball(Vec3(10, 0, 0), 12, Wood, 2);
      // Here c is 20 from b as well, so four pairs overlap. Only three are reported, because b is
      // gone by the time (b,c) would come up.
      Handle c = Ball(Vec3(-10, 0, 0), 12, Wood, 3);
      Handle d = Ball(Vec3(-30, 0, 0), 12, Wood, 4);
      for (Handle h : {a, b, c, d})
        m_space->SetBodyCollisionCallback(h, true);
      m_recorder.m_removeOnFirstCall = b;
      m_space->Step();

      // (a,b) reported, then b removed: (b,...) none left; (a,c) and (c,d) follow.
      ASSERT_EQ(m_recorder.m_calls.size(), 3u);
      EXPECT_EQ(m_recorder.m_calls[0].m_b, 2u);
      EXPECT_EQ(m_recorder.m_calls[1].m_a, 1u);
      EXPECT_EQ(m_recorder.m_calls[1].m_b, 3u);
      EXPECT_EQ(m_recorder.m_calls[2].m_a, 3u);
      EXPECT_EQ(m_recorder.m_calls[2].m_b, 4u);
      // The manifold still pointed at d's own data, which would fail if d had been moved into b's
      // slot during the callbacks.
      EXPECT_EQ(m_recorder.m_calls[2].m_positionB, m_space->GetBody(d)->m_position);

      // Once the step is over the removal takes effect: b no longer resolves, and d has moved from
      // slot 3 to slot 1 while keeping its handle and user data.
      EXPECT_EQ(m_space->GetBodyCount(), 3u);
      EXPECT_EQ(m_space->GetBody(b), nullptr);
      EXPECT_EQ(m_space->GetBody(d)->m_userData, 4u);
      EXPECT_EQ(&m_space->GetBodyAt(1), m_space->GetBody(d)); // the last body filled the hole
    }

    TEST_F(SpaceFixture, RemovedBodyReleasesBothHandlesAndTheLastFillsTheHole)
    {
      Handle a = Box(Vec3(0, 0, 0));
      Handle b = Box(Vec3(32, 0, 0));
      Handle c = Box(Vec3(64, 0, 0));
      Handle shapeA = m_space->GetBody(a)->m_shape->GetHandle();
      m_space->RemoveBody(a);
      EXPECT_EQ(m_space->GetBodyCount(), 2u);
      EXPECT_EQ(m_space->GetBody(a), nullptr);
      // Body c now sits in slot 0, ahead of b, so after a removal the pool no longer follows
      // creation order. Handles must still find the moved body.
      EXPECT_EQ(&m_space->GetBodyAt(0), m_space->GetBody(c));
      EXPECT_EQ(m_space->GetBodyPosition(c), Vec3(64, 0, 0));
      EXPECT_EQ(m_space->GetBodyPosition(b), Vec3(32, 0, 0));
      // Last released first: the next body takes the body's and the shape's entries.
      Handle e = Box(Vec3(96, 0, 0));
      EXPECT_EQ(m_space->GetBody(e)->m_shape->GetHandle().Index(), shapeA.Index());
      EXPECT_EQ(e.Index(), a.Index());
      // The index is reused but the generation rises by one, which is what makes the old handle a
      // stale one.
      EXPECT_EQ(e.Generation(), a.Generation() + 1);
    }

    // Boxes and circles alternate at a spacing of 32, more than the 6 + 12 at which neighbours
    // would touch. The step therefore moves nothing, and positions can be compared exactly.
    TEST(PoolTest, GrowsPastItsCapacityAndRemovesFromTheMiddle)
    {
      std::unique_ptr<PhysicsSpace> space(PhysicsSpace::Create(TimeStep, MetreScale));
      std::vector<Handle> handles;
      for (int i = 0; i < 1500; ++i)
      {
        int kind = i % 2 ? KIND_CIRCLE : KIND_RECTANGLE;
        handles.push_back(space->AddBody(kind, &Wood, false, Vec3(float(i) * 32, 0, 0), 12, 12, 0, i));
        ASSERT_NE(handles.back(), Handle::null);
      }
      EXPECT_EQ(space->GetBodyCount(), 1500u);
      // Removes 500 of the 1500 bodies, starting with slot 0, so bodies from the end are moved
      // into holes again and again.
      for (int i = 0; i < 1500; i += 3)
        space->RemoveBody(handles[i]);
      space->Step();
      for (int i = 0; i < 1500; ++i)
      {
        const PhysicsBody *body = space->GetBody(handles[i]);
        if (i % 3 == 0)
        {
          EXPECT_EQ(body, nullptr) << i;
          continue;
        }
        ASSERT_NE(body, nullptr) << i;
        // User data, shape type and position all derive from i, so a handle that led to the wrong
        // body after a move would be noticed.
        EXPECT_EQ(body->m_userData, std::uint32_t(i));
        EXPECT_EQ(body->m_shape->GetShapeType(), i % 2 ? SHAPE_CIRCLE : SHAPE_RECTANGLE);
        EXPECT_EQ(space->GetBodyPosition(handles[i]).x, float(i) * 32);
        EXPECT_EQ(space->GetBodyVertexCount(handles[i]), i % 2 ? 0 : 4);
      }
      EXPECT_EQ(space->GetBodyCount(), 1000u);
    }

    TEST_F(SpaceFixture, DeleteOfNullDoesNothing) { PhysicsSpace::Delete(nullptr); }
  }
}
