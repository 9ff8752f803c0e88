/*
 * Checks how collider components, their bodies in the physics space and the Transform of the same
 * object keep in step. A collider gets its body when its object initialises, so tests that need
 * special settings create the component, edit it, add it and only then call Initialize. Later
 * changes go through setters and are read back from the body or its corners. Body counts show that
 * removing, destroying or initialising again leaves no body behind. Lengths on the collider are 32
 * times those in the physics library.
 */
#include "systems/physics/PhysicsFixture.h"

#include "engine/core/Message.h"
#include "physicslib/PhysicsSpace.h"
#include "types/object/Archetype.h"

#include <cmath>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // Gives null when the space has no physics space. The body is looked up by the collider's
  // current GetBody value, so a rebuilt body is found as well.
  const VantorFizz::PhysicsBody *BodyOf(GameSpace *space, RigidBody *collider)
  {
    return space->m_physicsSpace ? space->m_physicsSpace->GetBody(collider->GetBody()) : nullptr;
  }
}

TEST_F(PhysicsTest, DefaultBoxIsATwelveUnitWoodBoxThatSlides)
{
  Handle h = MakeBody(EComponent::BoxCollider, Vec3(10, 20, 0));
  RigidBody *box = Collider(h);
  const VantorFizz::PhysicsBody *body = BodyOf(m_space, box);
  ASSERT_NE(body, nullptr);
  EXPECT_NEAR(body->m_mass, 0.421875f, 1e-5f);
  EXPECT_EQ(body->m_collisionGroup, VantorFizz::GROUP_RESOLVE);
  EXPECT_EQ(body->m_frictionScale, 0.0f);
  EXPECT_EQ(box->m_material, m_physics->GetMaterial("Wood"));
  EXPECT_EQ(box->GetVertexCount(), 4);
  // Corners 0 and 2 lie opposite each other, so their difference holds width and height at once;
  // fabs makes the direction irrelevant.
  Vec3 span = box->GetVertex(2) - box->GetVertex(0);
  EXPECT_NEAR(std::fabs(span.x), 12.0f, 1e-4f);
  EXPECT_NEAR(std::fabs(span.y), 12.0f, 1e-4f);
  ExpectNear(box->GetPosition(), Vec3(10, 20, 0));
  ExpectNear(TransformOf(h)->GetTranslation(), Vec3(10, 20, 0));
}

TEST_F(PhysicsTest, CircleUsesItsWidthAsRadiusAndIgnoresHeight)
{
  Handle self = MakeObject(Vec3(0, 0, 0))->m_self;
  auto *circle = static_cast<RigidBody *>(m_space->CreateComponent(EComponent::CircleCollider));
  circle->m_width = 20.0f;
  // Far from the width, so any use of the height would show in the radius.
  circle->m_height = 500.0f;
  Object(self)->AddComponent(circle);
  Object(self)->Initialize();
  RigidBody *collider = Collider(self, EComponent::CircleCollider);
  const VantorFizz::PhysicsBody *body = BodyOf(m_space, collider);
  ASSERT_NE(body, nullptr);
  ASSERT_EQ(body->GetShapeType(), VantorFizz::SHAPE_CIRCLE);
  // The shape stores 20 / 32 = 0.625, and multiplying by 32 gives the collider's own units again.
  EXPECT_NEAR(body->m_shape->GetRadius() * 32.0f, 20.0f, 1e-4f);
  // A circle has no corners, and its up normal reads as the zero vector.
  EXPECT_EQ(collider->GetVertexCount(), 0);
  EXPECT_EQ(collider->GetUpNormal(), Vec3());
}

TEST_F(PhysicsTest, CollisionGroupMemberWaitsForTheSetter)
{
  Handle self = MakeObject(Vec3(0, 0, 0))->m_self;
  auto *box = static_cast<RigidBody *>(m_space->CreateComponent(EComponent::BoxCollider));
  box->m_CollisionGroup = "Player1";
  Object(self)->AddComponent(box);
  Object(self)->Initialize();
  RigidBody *collider = Collider(self);
  // The name written to the member before Initialize did not reach the body, which started in the
  // default group. Only SetCollisionGroup moves it.
  EXPECT_EQ(collider->GetCollisionGroup(), "Resolve");
  collider->SetCollisionGroup("Player1");
  EXPECT_EQ(BodyOf(m_space, collider)->m_collisionGroup, VantorFizz::GROUP_PLAYER1);
  // An unknown group name is ignored and the last valid group stays.
  collider->SetCollisionGroup("Nobody");
  EXPECT_EQ(collider->GetCollisionGroup(), "Player1");
}

TEST_F(PhysicsTest, StaticMaterialStartsInTheStaticGroup)
{
  Handle self = MakeObject(Vec3(0, 0, 0))->m_self;
  auto *box = static_cast<RigidBody *>(m_space->CreateComponent(EComponent::BoxCollider));
  box->m_materialName = "Static";
  box->m_snap = true;
  Object(self)->AddComponent(box);
  Object(self)->Initialize();
  const VantorFizz::PhysicsBody *body = BodyOf(m_space, Collider(self));
  EXPECT_EQ(body->m_collisionGroup, VantorFizz::GROUP_STATIC);
  // The default box has a scale of 0; with the Static material and m_snap set it is 1.
  EXPECT_EQ(body->m_frictionScale, 1.0f);
}

TEST_F(PhysicsTest, RotationReadsBack)
{
  RigidBody *box = Collider(MakeBody(EComponent::BoxCollider, Vec3(0, 0, 0)));
  // A quarter turn: the rotation vector is (cos, sin) = (0, 1), and the up normal lies another
  // quarter turn on, at (-sin, cos) = (-1, 0).
  box->SetRotation(1.5707964f);
  ExpectNear(box->GetRotationVector(), Vec3(0, 1, 0));
  ExpectNear(box->GetUpNormal(), Vec3(-1, 0, 0));
  // Up along positive y is the unrotated pose, so the angle returns to 0.
  box->SetUpDirection(Vec3(0, 1, 0));
  EXPECT_NEAR(box->GetRotation(), 0.0f, 1e-5f);
}

TEST_F(PhysicsTest, SizeSettersResizeALiveBodyOnly)
{
  RigidBody *box = Collider(MakeBody(EComponent::BoxCollider, Vec3(0, 0, 0)));
  box->SetWidthRef(24.0f);
  box->SetHeightRef(6.0f);
  Vec3 span = box->GetVertex(2) - box->GetVertex(0);
  EXPECT_NEAR(std::fabs(span.x), 24.0f, 1e-3f);
  EXPECT_NEAR(std::fabs(span.y), 6.0f, 1e-3f);
  box->SetWidth(30.0f);
  span = box->GetVertex(2) - box->GetVertex(0);
  EXPECT_NEAR(std::fabs(span.x), 30.0f, 1e-3f);

  // This collider was never added to an object. Its setters only store the sizes in the members
  // and must not create a body.
  BoxCollider loose;
  loose.SetWidth(40.0f);
  loose.SetHeightRef(50.0f);
  EXPECT_EQ(loose.m_width, 40.0f);
  EXPECT_EQ(loose.m_height, 50.0f);
  EXPECT_FALSE(loose.HasBody());
}

// The parameter tells whether the space is paused when the collider is removed.
class ColliderRemovalTest : public PhysicsTest, public testing::WithParamInterface<bool>
{
};

TEST_P(ColliderRemovalTest, TransformKeepsTheBodysLastPose)
{
  Handle h = MakeBody(EComponent::BoxCollider, Vec3(0, 0, 0));
  RigidBody *box = Collider(h);
  // With gravity off, only the velocity set below moves the box.
  box->SetGravityOff();
  box->SetVelocity(Vec3(60, 0, 0));
  box->SetRotation(0.5f);
  Step(3);
  // Position and rotation are copied out now, because box must not be used once the component is
  // removed.
  Vec3 position = box->GetPosition();
  float rotation = Collider(h)->GetRotation();
  // Makes sure the body has left its starting point; otherwise a Transform still holding the old
  // pose would pass too.
  ASSERT_GT(position.x, 1.0f);
  // Pausing comes after the steps, so the body has moved in both variants.
  m_space->SetPaused(GetParam());
  Object(h)->RemoveComponent(EComponent::BoxCollider);
  Transform *transform = TransformOf(h);
  EXPECT_FALSE(transform->HasBody());
  ExpectNear(transform->GetTranslation(), position);
  EXPECT_NEAR(transform->GetRotation(), rotation, 1e-5f);
  EXPECT_EQ(m_space->m_physicsSpace->GetBodyCount(), 0u);
  // Without a body the Transform is free again.
  transform->SetTranslation(Vec3(7, 8, 0));
  EXPECT_EQ(TransformOf(h)->GetTranslation(), Vec3(7, 8, 0));
}

INSTANTIATE_TEST_SUITE_P(PausedOrRunning, ColliderRemovalTest, testing::Bool());

TEST_F(PhysicsTest, DestroyedObjectsReleaseTheirBodies)
{
  Handle a = MakeBody(EComponent::BoxCollider, Vec3(0, 0, 0));
  MakeBody(EComponent::CircleCollider, Vec3(50, 0, 0));
  ASSERT_EQ(m_space->m_physicsSpace->GetBodyCount(), 2u);
  Object(a)->Destroy();
  // The count is read after Cleanup, which completes the removal of destroyed objects. The
  // circle's body must remain.
  m_space->Cleanup();
  EXPECT_EQ(m_space->m_physicsSpace->GetBodyCount(), 1u);
}

TEST_F(PhysicsTest, ColliderWithoutTransformGetsNoBody)
{
  Handle self = m_space->CreateEmptyObject()->m_self;
  auto *box = static_cast<RigidBody *>(m_space->CreateComponent(EComponent::BoxCollider));
  Object(self)->AddComponent(box);
  Object(self)->Initialize();
  RigidBody *collider = Collider(self);
  EXPECT_FALSE(collider->HasBody());
  // Without a body the velocity is dropped and reads back as zero.
  collider->SetVelocity(Vec3(1, 0, 0));
  EXPECT_EQ(collider->GetVelocity(), Vec3());
  Object(self)->RemoveComponent(EComponent::BoxCollider);
}

// The box reaches from -6 to 6 and the circle from 4 to 16, so they overlap by 2 units and touch
// from the first step.
TEST_F(PhysicsTest, DebugDrawingRecordsContactsAndEmptiesThem)
{
  Handle a = MakeBody(EComponent::BoxCollider, Vec3(0, 0, 0), 12.0f, true);
  Handle b = MakeBody(EComponent::CircleCollider, Vec3(10, 0, 0), 6.0f, true);
  Collider(a)->SetGravityOff();
  Collider(b, EComponent::CircleCollider)->SetGravityOff();
  Step();
  // Contacts are recorded only while debug drawing is on.
  EXPECT_TRUE(Collider(a)->m_contacts.empty());

  m_physics->SetDebugDraw(true);
  Step();
  RigidBody *box = Collider(a);
  // One contact adds two vectors to each collider, the first being the normal.
  ASSERT_EQ(box->m_contacts.size(), 2u);
  // Each records the other's view of the normal: the circle (body B) sees
  // the manifold's normal from box to circle, the box sees it negated.
  EXPECT_GT(box->m_contacts[0].x, 0.5f);
  RigidBody *circle = Collider(b, EComponent::CircleCollider);
  ASSERT_EQ(circle->m_contacts.size(), 2u);
  EXPECT_LT(circle->m_contacts[0].x, -0.5f);

  m_space->m_started = true;
  Message drawn(MSG_WORLD_DRAWN);
  // The message is handed over directly. Handling it turns the recorded contacts into lines and
  // empties the lists, so they don't grow from frame to frame.
  m_physics->ReceiveMessage(&drawn);
  EXPECT_TRUE(Collider(a)->m_contacts.empty());
  const PhysicsDebugDrawing &drawing = m_physics->GetDebugDrawing();
  // Box: velocity, one contact, four edges; circle: velocity.
  EXPECT_EQ(drawing.m_lines.size(), 7u);
  ASSERT_EQ(drawing.m_circles.size(), 1u);
  EXPECT_EQ(drawing.m_circles[0].m_radius, 6.0f);
  auto *statistics = static_cast<PhysicsStatistics *>(m_physics->GetDebugData());
  EXPECT_EQ(statistics->m_bodyCount, 2);
  EXPECT_EQ(statistics->m_manifoldCount, 1);

  m_physics->SetDebugDraw(false);
  // With drawing off, the next draw message clears the lines left from the last one.
  m_physics->ReceiveMessage(&drawn);
  EXPECT_TRUE(m_physics->GetDebugDrawing().m_lines.empty());
}

// Initializing a collider again (directly, or through an archetype pushed onto
// the object) rebuilds its body where the object stands.
TEST_F(PhysicsTest, ReinitializedColliderKeepsTheObjectsPlace)
{
  for (EComponent type : {EComponent::BoxCollider, EComponent::CircleCollider})
  {
    Handle h = MakeBody(type, Vec3(100, 50, 0));
    Collider(h, type)->SetRotation(0.25f);
    Object(h)->Initialize();
    ExpectNear(TransformOf(h)->GetTranslation(), Vec3(100, 50, 0));
    ExpectNear(Collider(h, type)->GetPosition(), Vec3(100, 50, 0));
    EXPECT_NEAR(TransformOf(h)->GetRotation(), 0.25f, 1e-5f);
    // A second pass would reveal a pose that shifts a little with each rebuild.
    Object(h)->Initialize();
    ExpectNear(TransformOf(h)->GetTranslation(), Vec3(100, 50, 0));
  }
  // Two objects were each initialised three times, counting MakeBody, yet each has one body: a
  // rebuild replaces the old one.
  EXPECT_EQ(m_space->m_physicsSpace->GetBodyCount(), 2u);

  Handle model = MakeBody(EComponent::BoxCollider, Vec3(-30, 0, 0));
  Archetype archetype;
  archetype.UpdateFromObject(*Object(model));
  Handle target = MakeBody(EComponent::BoxCollider, Vec3(100, 50, 0));
  // The model stands at -30, so its place must not be carried over to the target with the collider
  // settings.
  archetype.ApplyToObject(*Object(target));
  ExpectNear(TransformOf(target)->GetTranslation(), Vec3(100, 50, 0));
  ExpectNear(Collider(target)->GetPosition(), Vec3(100, 50, 0));
  // The two bodies from the loop plus model and target; the archetype itself adds none.
  EXPECT_EQ(m_space->m_physicsSpace->GetBodyCount(), 4u);
}
