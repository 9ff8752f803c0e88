/*
 * Tests the physics system through its public calls: materials and groups, stale handles, gravity,
 * pausing, collision callbacks and ray casts. Collision tests connect free handler functions to
 * the "OnCollision" hook. As those functions carry no state, they find their object through
 * file-level variables and append to s_calls, which the test reads after Step. Ray tests share one
 * small target box placed so that only a certain ray can meet it. Physics runs only when a test
 * calls Step, so the set-up before it is complete when contacts are reported.
 */
#include "systems/physics/PhysicsFixture.h"

#include "engine/core/Message.h"
#include "modules/functionbinding/Function.h"
#include "physicslib/PhysicsSpace.h"

#include <cmath>
#include <vector>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // (object whose list ran, other handle) per "OnCollision" call.
  struct CollisionCall
  {
    Handle m_self;
    Handle m_other;
  };
  // Lives outside the fixture so that free functions can reach it, and so has to be cleared before
  // each test.
  std::vector<CollisionCall> s_calls;
  // What the handlers do on top of recording.
  GameSpace *s_space = nullptr;
  // One-shot request: null means remove nothing, and the first recorded call sets it back to null.
  Handle s_removeOnFirstCall = Handle::null;
  Handle s_madeDuringStep = Handle(0u);

  // Connected under each object's Transform, whose handle tells whose list ran.
  struct Recorder
  {
    static void OnCollisionOf(Handle self, Handle other)
    {
      s_calls.push_back({self, other});
      if (!(s_removeOnFirstCall == Handle::null))
      {
        if (GameObject *victim = s_space->GetObject(s_removeOnFirstCall))
          victim->RemoveComponent(EComponent::BoxCollider);
        s_removeOnFirstCall = Handle::null;
      }
    }
  };

  // One free handler per listened object, so each knows whose list ran.
  Handle s_listened[4];
  // The bound function is a template argument and cannot capture a handle. N picks the entry of
  // s_listened, which is read when the call arrives.
  template <int N>
  void OnCollisionOf(Handle other, void *)
  {
    Recorder::OnCollisionOf(s_listened[N], other);
  }
  template <int N>
  Function HandlerOf()
  {
    return BindFunction<&OnCollisionOf<N>>();
  }
  // Turns the running count m_listened into the compile-time N. There are four instances, so a
  // test can make at most four listened objects.
  Function (*const s_handlers[4])() = {&HandlerOf<0>, &HandlerOf<1>, &HandlerOf<2>, &HandlerOf<3>};

  class CollisionTest : public PhysicsTest
  {
  protected:
    void SetUp() override
    {
      PhysicsTest::SetUp();
      s_calls.clear();
      s_space = m_space;
      s_removeOnFirstCall = Handle::null;
      m_listened = 0;
    }
    int m_listened = 0;
    // Connecting under the Transform's handle leaves the collider's own handler connected as well.
    // The handler and its entry in s_listened share one index, which moves on only after both are
    // set.
    Handle MakeListened(const Vec3 &position)
    {
      Handle h = MakeBody(EComponent::BoxCollider, position, 12.0f, true);
      Transform *transform = TransformOf(h);
      s_listened[m_listened] = h;
      Object(h)->GetHooks().Connect("OnCollision", transform->m_self, s_handlers[m_listened]());
      ++m_listened;
      return h;
    }
  };
}

TEST_F(PhysicsTest, MaterialsAndGroupsByName)
{
  VantorFizz::PhysicsMaterial *wood = m_physics->GetMaterial("Wood");
  EXPECT_FLOAT_EQ(wood->m_density, 3.0f);
  EXPECT_FLOAT_EQ(wood->m_secondFriction, 4.0f);
  EXPECT_FLOAT_EQ(m_physics->GetMaterial("NoBounce")->m_restitution, -1.0f);
  EXPECT_FLOAT_EQ(m_physics->GetMaterial("Static")->m_density, 0.0f);

  // An unknown name yields a material with default values instead of null, and asking again
  // returns the same one, so the pointer can be compared.
  VantorFizz::PhysicsMaterial *unknown = m_physics->GetMaterial("Rubber");
  EXPECT_FLOAT_EQ(unknown->m_density, 0.1f);
  EXPECT_FLOAT_EQ(unknown->m_restitution, 0.5f);
  EXPECT_FLOAT_EQ(unknown->m_firstFriction, 0.5f);
  EXPECT_FLOAT_EQ(unknown->m_secondFriction, 0.25f);
  EXPECT_EQ(m_physics->GetMaterial("Rubber"), unknown);

  Handle h = MakeBody(EComponent::BoxCollider, Vec3(0, 0, 0));
  Handle body = Collider(h)->GetBody();
  // A new body starts in "Resolve", and an unknown group name leaves the current group as it was.
  EXPECT_EQ(m_physics->GetBodyCollisionGroup(m_space, body), "Resolve");
  m_physics->SetBodyCollisionGroup(m_space, body, "NoSuchGroup");
  EXPECT_EQ(m_physics->GetBodyCollisionGroup(m_space, body), "Resolve");
  m_physics->SetBodyCollisionGroup(m_space, body, "RayCast");
  EXPECT_EQ(m_physics->GetBodyCollisionGroup(m_space, body), "");
  m_physics->SetBodyCollisionGroup(m_space, body, "Item");
  EXPECT_EQ(m_space->m_physicsSpace->GetBodyCollisionGroup(body), 11);
}

TEST_F(PhysicsTest, SpaceWithoutBodiesHasNoPhysicsAndIgnoresEverything)
{
  // The physics space appears only with the first body. Until then queries report nothing, setters
  // have no effect, and none of these calls may create it, as the last check confirms.
  EXPECT_EQ(m_space->m_physicsSpace, nullptr);
  VantorFizz::RayCastRecord record;
  record.m_origin = Vec3(0, 0, 0);
  record.m_direction = Vec3(1, 0, 0);
  record.m_nearest = true;
  record.m_collisionGroup = VantorFizz::GROUP_PLAYER1_WEAPON;
  record.m_space = m_space;
  EXPECT_FALSE(m_physics->RayCast(record));
  std::vector<VantorPhysics::RayHit> hits;
  EXPECT_FALSE(m_physics->WideRayCast(Vec3(0, 0, 0), Vec3(1, 0, 0), m_space, 20, 7, hits, 4));
  EXPECT_TRUE(hits.empty());
  m_physics->SetBodyVelocity(m_space, Handle(0u), Vec3(1, 1, 0));
  m_physics->RemoveBody(m_space, Handle::null);
  EXPECT_EQ(m_physics->GetBodyPosition(m_space, Handle(0u)), Vec3());
  m_physics->SetTimeStep(m_space, 0.0f);
  Step();
  EXPECT_EQ(m_space->m_physicsSpace, nullptr);
}

TEST_F(PhysicsTest, StaleHandlesDoNothing)
{
  Handle h = MakeBody(EComponent::BoxCollider, Vec3(5, 5, 0));
  Handle body = Collider(h)->GetBody();
  m_physics->RemoveBody(m_space, Handle::null);
  // Same index but a generation one higher: the index alone would find the live body, so the
  // generation has to be compared too.
  m_physics->RemoveBody(m_space, Handle(body.Index(), static_cast<std::uint16_t>(body.Generation() + 1)));
  EXPECT_EQ(m_space->m_physicsSpace->GetBodyCount(), 1u);
  ExpectNear(m_physics->GetBodyPosition(m_space, body), Vec3(5, 5, 0));
}

TEST_F(PhysicsTest, GravityMovesTheTransformThroughTheBody)
{
  Handle h = MakeBody(EComponent::BoxCollider, Vec3(0, 100, 0));
  ASSERT_TRUE(TransformOf(h)->HasBody());
  const Vec3 gravity(0, -1, 0);
  Collider(h)->SetGravityDirection(gravity);
  Collider(h)->SetGravityOn();
  Step(10);
  Vec3 moved = TransformOf(h)->GetTranslation() - Vec3(0, 100, 0);
  // The dot product is the distance moved along gravity. With (0, -1, 0) it equals -moved.y, so a
  // fall from 100 to below 99 passes.
  EXPECT_GT(moved.x * gravity.x + moved.y * gravity.y, 1.0f);
  // While a body exists GetTranslation answers from it; m_translation keeps the starting value and
  // must not be read for the current position.
  EXPECT_EQ(TransformOf(h)->m_translation, Vec3(0, 100, 0));
}

TEST_F(PhysicsTest, PausedSpaceStandsStillAndResumesWithTheFixedStep)
{
  Handle h = MakeBody(EComponent::BoxCollider, Vec3(0, 0, 0));
  Collider(h)->SetGravityOff();
  Collider(h)->SetVelocity(Vec3(100, 0, 0));
  m_space->SetPaused(true);
  // Pausing works by setting the time step to zero, so the updates below still run but move
  // nothing.
  EXPECT_EQ(m_space->m_physicsSpace->GetTimeStep(), 0.0f);
  Step(5);
  ExpectNear(TransformOf(h)->GetTranslation(), Vec3(0, 0, 0));
  m_space->SetPaused(false);
  EXPECT_FLOAT_EQ(m_space->m_physicsSpace->GetTimeStep(), 0.0167f);
  Step();
  // One step at velocity 100 is about 100 * 0.0167 = 1.67, so a bound of 0.5 shows that the
  // velocity outlived the pause without depending on the exact integration.
  EXPECT_GT(TransformOf(h)->GetTranslation().x, 0.5f);
}

TEST_F(PhysicsTest, PhysicsWorldMadeForAPausedSpaceStartsWithoutTime)
{
  // The pause comes before the first body, so the physics space does not exist yet and has to take
  // the paused state when it is made.
  m_space->SetPaused(true);
  MakeBody(EComponent::BoxCollider, Vec3(0, 0, 0));
  ASSERT_NE(m_space->m_physicsSpace, nullptr);
  EXPECT_EQ(m_space->m_physicsSpace->GetTimeStep(), 0.0f);
}

TEST_F(CollisionTest, CallsAsHandlersFirstThenBs)
{
  Handle a = MakeListened(Vec3(0, 0, 0));
  // Two boxes 12 wide with centres 8 apart overlap by 4 along x, so they touch in the very first
  // step.
  Handle b = MakeListened(Vec3(8, 0, 0));
  Collider(a)->SetGravityOff();
  Collider(b)->SetGravityOff();
  Step();
  // One touching pair gives two calls in one step, one for each object's list, each naming the
  // other object.
  ASSERT_EQ(s_calls.size(), 2u);
  EXPECT_EQ(s_calls[0].m_self, a);
  EXPECT_EQ(s_calls[0].m_other, b);
  EXPECT_EQ(s_calls[1].m_self, b);
  EXPECT_EQ(s_calls[1].m_other, a);
}

TEST_F(CollisionTest, ObjectWithoutHandlersIsSkipped)
{
  Handle a = MakeListened(Vec3(0, 0, 0));
  Handle b = MakeBody(EComponent::CircleCollider, Vec3(8, 0, 0), 6.0f, true);
  // The collider's own handler sits under the collider's handle. Taking it off leaves this object
  // with nothing to call, though its body still has callbacks on.
  Object(b)->GetHooks().Disconnect("OnCollision", Collider(b, EComponent::CircleCollider)->m_self);
  Step();
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(s_calls[0].m_self, a);
  EXPECT_EQ(s_calls[0].m_other, b);
}

TEST_F(CollisionTest, BodyRemovedByAHandlerLeavesTheRestOfTheStepAlone)
{
  // Three bodies in a row all touching: the first handler removes the middle
  // one, whose later contacts of the step must not appear under anyone's name.
  Handle a = MakeListened(Vec3(0, 0, 0));
  Handle b = MakeListened(Vec3(8, 0, 0));
  Handle c = MakeListened(Vec3(4, 4, 0));
  for (Handle h : {a, b, c})
    Collider(h)->SetGravityOff();
  Vec3 bBefore = TransformOf(b)->GetTranslation();
  s_removeOnFirstCall = b;
  Step();
  ASSERT_FALSE(s_calls.empty());
  EXPECT_EQ(Collider(b), nullptr);
  EXPECT_FALSE(TransformOf(b)->HasBody());
  // Losing its body in the middle of the step must not make the Transform jump.
  ExpectNear(TransformOf(b)->GetTranslation(), bBefore);
  EXPECT_EQ(m_space->m_physicsSpace->GetBodyCount(), 2u);
  // After the first pair's calls on A (which removed B), B is never seen again.
  for (std::size_t i = 1; i < s_calls.size(); ++i)
  {
    EXPECT_NE(s_calls[i].m_other, b) << "call " << i;
    // Call 1 may still have b as self: the pair being reported when b lost its body gets its
    // second call. From call 2 on, b must not appear on either side.
    if (i > 1)
    {
      EXPECT_NE(s_calls[i].m_self, b) << "call " << i;
    }
  }
  // The step after goes on with the two that are left.
  s_calls.clear();
  Step();
  for (const CollisionCall &call : s_calls)
  {
    EXPECT_NE(call.m_self, b);
    EXPECT_NE(call.m_other, b);
  }
}

namespace
{
  Handle s_spawner = Handle::null;
  // Tries to add a body from inside a collision callback, while the step is running. The owner
  // comes from s_spawner because a free function has no other way to know it.
  void SpawnOnCollision(Handle, void *)
  {
    GameObject *owner = s_space->GetObject(s_spawner);
    s_madeDuringStep = g_Physics->AddBody(owner, 0, g_Physics->GetMaterial("Wood"), false, 0, 0, 0, 4, 4, 0);
  }
}

TEST_F(CollisionTest, BodyCreationDuringAStepIsRefused)
{
  Handle a = MakeListened(Vec3(0, 0, 0));
  MakeListened(Vec3(8, 0, 0));
  // Under the collider's handle, in place of its own debug handler.
  s_spawner = a;
  Object(a)->GetHooks().Connect("OnCollision", Collider(a)->m_self, BindFunction<&SpawnOnCollision>());
  // Handle(0u) is not null, so the null found after the step can only come from the refused
  // AddBody. If the handler never ran, the check would fail.
  s_madeDuringStep = Handle(0u);
  Step();
  EXPECT_EQ(s_madeDuringStep, Handle::null);
  EXPECT_EQ(m_space->m_physicsSpace->GetBodyCount(), 2u);
}

class RayCastTest : public PhysicsTest
{
protected:
  void SetUp() override
  {
    PhysicsTest::SetUp();
    // A small box straight ahead, level with only the third ray of a 20-wide,
    // four-ray cast along +x (rays at y = -10, -4, 2, 8).
    m_target = MakeBody(EComponent::BoxCollider, Vec3(100, 2, 0), 2.0f);
    Collider(m_target)->SetWidthRef(2.0f);
    // MakeBody sets only the width. With the height at 2 as well, the box spans y from 1 to 3, so
    // of the four rays just the one at y = 2 can meet it.
    Collider(m_target)->SetHeightRef(2.0f);
  }
  Handle m_target;
};

TEST_F(RayCastTest, SingleRayFindsTheNearestBody)
{
  // A second box farther along the same ray, so that finding the nearest one is a real choice.
  MakeBody(EComponent::BoxCollider, Vec3(200, 2, 0));
  VantorFizz::RayCastRecord record;
  record.m_origin = Vec3(0, 2, 0);
  record.m_direction = Vec3(1, 0, 0);
  record.m_nearest = true;
  record.m_collisionGroup = VantorFizz::GROUP_PLAYER1_WEAPON;
  record.m_space = m_space;
  ASSERT_TRUE(m_physics->RayCast(record));
  // The user data of a hit body holds the handle of the object that owns it.
  EXPECT_EQ(Handle(record.m_nearestUserData), m_target);
  // The box is centred at x = 100 and 2 wide, so its near face lies at 99.
  EXPECT_NEAR(record.m_nearestPoint.x, 99.0f, 0.05f);
}

TEST_F(RayCastTest, WideCastSpreadsRaysByTheIntegerStep)
{
  std::vector<VantorPhysics::RayHit> hits;
  // The step between rays is 20 / 3 cut to 6, counted from -10. An exact step of 6.67 would put
  // the third ray at y = 3.33, above the box, and the test would find no hit.
  bool last = m_physics->WideRayCast(Vec3(0, 0, 0), Vec3(1, 0, 0), m_space, 20, VantorFizz::GROUP_PLAYER1_WEAPON,
                                     hits, 4);
  // The result tells only about the last ray, here the one at y = 8, which misses. Callers who
  // want to know of any hit must look at the list.
  EXPECT_FALSE(last);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].second, m_target);
  // The third ray starts at (0, 2) and meets the box's near face.
  EXPECT_NEAR(hits[0].first, 99.0f, 0.05f);
}

TEST_F(RayCastTest, WideCastWithOneRayIsTheCentralRay)
{
  std::vector<VantorPhysics::RayHit> hits;
  // A single ray starts at the origin itself. Shifted by half the width, as the first of several
  // is, it would start at y = -8 and miss.
  EXPECT_TRUE(m_physics->WideRayCast(Vec3(0, 2, 0), Vec3(1, 0, 0), m_space, 20, VantorFizz::GROUP_PLAYER1_WEAPON,
                                     hits, 1));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].second, m_target);
  hits.clear();
  // With no rays there is nothing to divide the width by and nothing to hit, so the answer is
  // false and the list stays empty.
  EXPECT_FALSE(m_physics->WideRayCast(Vec3(0, 2, 0), Vec3(1, 0, 0), m_space, 20, 7, hits, 0));
  EXPECT_TRUE(hits.empty());
}

TEST_F(RayCastTest, RaysAreRecordedOnlyWhileDebugDrawingIsOn)
{
  std::vector<VantorPhysics::RayHit> hits;
  for (int i = 0; i < 100; ++i)
    m_physics->WideRayCast(Vec3(0, 2, 0), Vec3(1, 0, 0), m_space, 20, 7, hits, 1);
  // Without this, casts made while nobody draws would pile up, as it is drawing that empties the
  // list.
  EXPECT_TRUE(m_physics->m_segments.empty());

  m_physics->SetDebugDraw(true);
  m_physics->WideRayCast(Vec3(0, 2, 0), Vec3(1, 0, 0), m_space, 20, 7, hits, 1);
  ASSERT_EQ(m_physics->m_segments.size(), 1u);
  // No engine frame runs in this test, so the space is marked as started by hand before the draw
  // message is sent.
  m_space->m_started = true;
  Message drawn(MSG_WORLD_DRAWN);
  m_physics->ReceiveMessage(&drawn);
  EXPECT_TRUE(m_physics->m_segments.empty());
  // The box's velocity line, its four outline edges and the ray's segment.
  EXPECT_EQ(m_physics->GetDebugDrawing().m_lines.size(), 6u);
  EXPECT_EQ(static_cast<PhysicsStatistics *>(m_physics->GetDebugData())->m_bodyCount, 1);
}
