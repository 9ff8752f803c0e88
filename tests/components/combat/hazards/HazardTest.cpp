/*
 * Runs hazards frame by frame in a test space and checks what each frame leaves behind. SetUp
 * registers the archetypes, a test spawns one and may set component fields before the first Step,
 * and the results are read back as positions, collision groups, velocities or counts of objects by
 * name. Objects are held by Handle and looked up again after stepping, so a destroyed one shows up
 * as null. Removal is checked after a Step, which is why tests that destroy objects in a loop step
 * once more before the next case.
 */
#include "components/combat/CombatKit.h"

#include "components/combat/hazards/Asteroid.h"
#include "components/combat/hazards/ElevatorPlat.h"
#include "components/combat/hazards/GiantKillBox.h"
#include "components/combat/hazards/Grinder.h"
#include "components/combat/hazards/Pinwheel.h"
#include "components/physics/RigidBody.h"
#include "components/transform/Transform.h"

#include <algorithm>
#include <cmath>

#include "modules/functionbinding/Function.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // Lives at file scope because the hook is bound to a plain function, which has no fixture to
  // count in. A test that uses it must reset it first.
  int s_items = 0;
  void CountItem(Vec3) { ++s_items; }

  class Hazards : public CombatTest
  {
  protected:
    void SetUp() override
    {
      CombatTest::SetUp();
      DefineMarkers({"red_circle_warning", "explosion"});
      Define("Asteroid", {Collider("CircleCollider", 20.0f), Block("Asteroid")});
      Define("SaucerMissile", {Collider("CircleCollider", 10.0f), Block("SaucerMissile")});
      Define("Grinder", {Collider("BoxCollider", 40.0f, "", "Static"), Block("Grinder")});
      // The kill box's wall is looked up under this name, so it must be defined before a box takes
      // its first step.
      Define("GrinderBig", {Collider("BoxCollider", 60.0f, "", "Static"), Block("Grinder")});
      Define("KillBoxBig", {Collider("BoxCollider", 60.0f, "NonCollide", "Static"), Block("SoundPlayer"),
                            Block("GiantKillBox")});
      Define("Pinwheel", {Collider("BoxCollider", 200.0f, "", "Static"), Block("Pinwheel")});
      Define("Elevator", {Collider("BoxCollider", 100.0f, "", "Static"),
                          Block("ElevatorPlat", Line("direction", "bool", "true"))});
    }

    std::string Group(Handle object, EComponent type)
    {
      // A missing body gives an empty string, so a comparison with a named group fails instead of
      // dereferencing null.
      RigidBody *body = Component<RigidBody>(object, type);
      return body ? body->GetCollisionGroup() : "";
    }
  };
}

TEST_F(Hazards, AsteroidFallsPerFrameAndCollidesOnlyNearTheFloor)
{
  Handle rock = Spawn("Asteroid", Vec3(100, -50, 50));
  Step();
  EXPECT_NEAR(Position(rock).z, 48.5f, 1e-4f);  // 50 is not below 50
  // The first frame took 1.5 because 50 is not below 50. From 48.5 the fall is 1 a frame, which
  // the frame counts further down rely on.
  Step();
  EXPECT_NEAR(Position(rock).z, 47.5f, 1e-4f);
  EXPECT_EQ(Group(rock, EComponent::CircleCollider), "NonCollide");
  Vec3 scale = Component<Transform>(rock, EComponent::Transform)->GetScale();
  // The scale in the plane is 10 divided by the height, about 0.21 here, while z keeps its scale
  // of 1.
  EXPECT_NEAR(scale.x, 10.0f / 47.5f, 1e-4f);
  EXPECT_NEAR(scale.z, 1.0f, 1e-6f);
  ASSERT_EQ(CountOf("red_circle_warning"), 1);
  Vec3 warning = Position(ObjectsOf("red_circle_warning")[0]);
  EXPECT_NEAR(warning.x, 100.0f, 1e-3f);
  EXPECT_NEAR(warning.z, 0.0f, 1e-6f);
  Step(42);  // 47.5 - 42 = 5.5
  EXPECT_EQ(Group(rock, EComponent::CircleCollider), "NonCollide");
  // This frame brings the rock to 4.5, so the group changes somewhere between 5.5 and 4.5. The
  // scale expected below is 2.5, not the 2.22 that 10 / 4.5 would give, so near the floor it no
  // longer follows the height.
  Step();
  EXPECT_EQ(Group(rock, EComponent::CircleCollider), "Resolve");
  EXPECT_NEAR(Component<Transform>(rock, EComponent::Transform)->GetScale().x, 2.5f, 1e-6f);
  EXPECT_EQ(CountOf("explosion"), 0);
  Step(5);  // lands at 0
  EXPECT_EQ(Object(rock), nullptr);
  EXPECT_EQ(CountOf("red_circle_warning"), 0);
  EXPECT_EQ(CountOf("explosion"), 1);
}

TEST_F(Hazards, AsteroidsLeaveItemsAboutOnceInThree)
{
  s_items = 0;
  const int rocks = 150;
  // The connection needs a component handle as its receiver, and the probe's Transform serves for
  // that.
  Handle probe = MakeObject({});
  Space()->GetHooks().Connect(Events::SpawnItemSet, Object(probe)->GetComponentHandle(EComponent::Transform),
                              BindFunction<&CountItem>());
  // The rocks form a grid of 30 columns and 5 rows, 20 and 40 apart, and start at height 2 so that
  // three frames are enough to land them all.
  for (int i = 0; i < rocks; ++i)
    Spawn("Asteroid", Vec3(static_cast<float>(i % 30) * 20 - 300, static_cast<float>(i / 30) * 40, 2));
  Step(3);
  EXPECT_EQ(CountOf("Asteroid"), 0);
  EXPECT_EQ(CountOf("explosion"), rocks);
  // One in three of 150 is 50. The band of 25 on either side is more than four standard deviations
  // (about 5.8 each), so a random run should hardly ever fall outside it.
  EXPECT_GE(s_items, 25);
  EXPECT_LE(s_items, 75);
}

TEST_F(Hazards, AsteroidsGoAtRoundOver)
{
  // At 200 the rock is far from landing, so its removal can come from the event alone, and the
  // explosion count of 0 tells the two endings apart.
  Handle rock = Spawn("Asteroid", Vec3(0, 0, 200));
  Step();
  Space()->GetHooks().Call(Events::RoundOver);
  Step();
  EXPECT_EQ(Object(rock), nullptr);
  EXPECT_EQ(CountOf("red_circle_warning"), 0);
  EXPECT_EQ(CountOf("explosion"), 0);
}

TEST_F(Hazards, SaucerMissileLandsInAnExplosion)
{
  // Unlike the asteroid it collides from its first frame and shows no warning circle. Three frames
  // bring it down from 3.
  Handle missile = Spawn("SaucerMissile", Vec3(0, 0, 3));
  Step();
  EXPECT_EQ(Group(missile, EComponent::CircleCollider), "Resolve");
  Step(2);
  EXPECT_EQ(Object(missile), nullptr);
  EXPECT_EQ(CountOf("explosion"), 1);
  EXPECT_EQ(CountOf("red_circle_warning"), 0);
}

TEST_F(Hazards, GrinderSpinsAndWrapsItsRotation)
{
  Handle saw = Spawn("Grinder", Vec3(0, 0, 0));
  Step();
  EXPECT_NEAR(Component<Transform>(saw, EComponent::Transform)->GetRotation(), 10.0f * Dt(), 1e-4f);
  // Just under a full turn, so the next frame's spin passes it. The expected angle is 0 itself,
  // not the remainder past the full turn.
  Component<Transform>(saw, EComponent::Transform)->SetRotation(6.28f);
  Step();
  EXPECT_NEAR(Component<Transform>(saw, EComponent::Transform)->GetRotation(), 0.0f, 1e-6f);
}

TEST_F(Hazards, HazardsLeaveTheirBounds)
{
  struct Case
  {
    const char *archetype;
    Vec3 position;
    bool stays;
  };
  // The pairs sit close on either side of a bound. The elevator at x 2000 stays, so its sideways
  // position does not count.
  const Case cases[] = {
      {"Grinder", Vec3(1009, 0, 0), true},     {"Grinder", Vec3(1011, 0, 0), false},
      {"Grinder", Vec3(0, 599, 0), true},      {"Grinder", Vec3(0, -601, 0), false},
      {"Pinwheel", Vec3(-1000, 0, 1), true},   {"Pinwheel", Vec3(1010, 0, 1), false},
      {"Elevator", Vec3(0, 590, 0), true},     {"Elevator", Vec3(0, -605, 0), false},
      {"Elevator", Vec3(2000, 0, 0), true},
  };
  for (const Case &c : cases)
  {
    Handle object = Spawn(c.archetype, c.position);
    Step();
    EXPECT_EQ(Object(object) != nullptr, c.stays) << c.archetype << " at " << c.position.x << ", " << c.position.y;
    if (GameObject *left = Object(object))
      left->Destroy();
    Step();
  }
}

TEST_F(Hazards, GrinderShovesOnlyAnObjectNamedPlayerTowardTheCentreLine)
{
  struct Case
  {
    float grinderY;
    const char *name;
    float expectedY;  // sign of the shove, 0 for none
  };
  const Case cases[] = {{0.0f, "Player", 1.0f}, {100.0f, "Player", -1.0f}, {-100.0f, "Player", 1.0f},
                        {0.0f, "Player1", 0.0f}};
  for (const Case &c : cases)
  {
    Handle saw = Spawn("Grinder", Vec3(0, c.grinderY, 0));
    // Far away from the saw, so the shove comes from the direct OnCollision call below and not
    // from a real contact.
    Handle body = MakeObject({EComponent::BoxCollider}, Vec3(500, 500, 0));
    Object(body)->SetName(c.name);
    Component<RigidBody>(body, EComponent::BoxCollider)->SetGravityOff();
    Grinder *grinder = Component<Grinder>(saw, EComponent::Grinder);
    grinder->OnCollision(body, nullptr);
    float vy = Component<RigidBody>(body, EComponent::BoxCollider)->GetVelocity().y;
    if (c.expectedY == 0.0f)
      EXPECT_NEAR(vy, 0.0f, 1e-3f) << c.name;
    else
      EXPECT_NEAR(vy, 500.0f * c.expectedY, 1e-2f) << c.name << " grinder y " << c.grinderY;
    // The sideways part is checked for size only: any value up to 500 either way passes.
    float vx = Component<RigidBody>(body, EComponent::BoxCollider)->GetVelocity().x;
    EXPECT_LE(std::fabs(vx), 500.0f + 1e-2f);
    Object(saw)->Destroy();
    Object(body)->Destroy();
    Step();
  }
}

TEST_F(Hazards, KillBoxSweepsWithItsNineGrindersAndTakesThemAlong)
{
  Handle box = Spawn("KillBoxBig", Vec3(-1000, 0, 1));
  // Set before the first Step so that the sweep goes right, at 5 units a frame.
  Component<GiantKillBox>(box, EComponent::GiantKillBox)->m_movingLeft = false;
  Step();
  std::vector<Handle> grinders = ObjectsOf("GrinderBig");
  ASSERT_EQ(grinders.size(), 9u);
  EXPECT_NEAR(Position(box).x, -995.0f, 1e-3f);
  std::vector<float> offsets;
  for (Handle g : grinders)
  {
    offsets.push_back(Position(g).y - Position(box).y);
    EXPECT_NEAR(Position(g).x, Position(box).x, 1e-3f);
    EXPECT_NEAR(Position(g).z, 0.9f, 1e-4f);
  }
  // Sorted because the order of ObjectsOf is not relied on. The offsets run from -240 to 240 in
  // steps of 60.
  std::sort(offsets.begin(), offsets.end());
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(offsets[i], -240.0f + 60.0f * i, 1e-3f);
  Step(10);
  EXPECT_EQ(CountOf("GrinderBig"), 9);  // made once per sweep
  EXPECT_NEAR(Position(box).x, -945.0f, 1e-2f);
  SetPosition(box, Vec3(1000, 0, 1));
  Step();
  EXPECT_NE(Object(box), nullptr);  // 1005 is inside
  Step();  // 1010 is outside
  EXPECT_EQ(Object(box), nullptr);
  EXPECT_EQ(CountOf("GrinderBig"), 0);
}

TEST_F(Hazards, KillBoxEndsAtRoundOver)
{
  Handle box = Spawn("KillBoxBig", Vec3(0, 0, 1));
  Step();
  EXPECT_EQ(CountOf("GrinderBig"), 9);
  Space()->GetHooks().Call(Events::RoundOver);
  // Still updated in this frame, the ended box must not build a new wall.
  Step();
  EXPECT_EQ(Object(box), nullptr);
  EXPECT_EQ(CountOf("GrinderBig"), 0);
  Step();
  EXPECT_EQ(CountOf("GrinderBig"), 0);
}

TEST_F(Hazards, PinwheelRollsOneWayOrTheOther)
{
  for (bool reversed : {false, true})
  {
    Handle wheel = Spawn("Pinwheel", Vec3(0, 0, 1));
    // Direction and spin must change sign together: moving right goes with a negative angular
    // velocity, as a rolling wheel turns.
    Component<Pinwheel>(wheel, EComponent::Pinwheel)->m_reversed = reversed;
    Step();
    RigidBody *body = Component<RigidBody>(wheel, EComponent::BoxCollider);
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->GetVelocity().x, reversed ? -120.0f : 120.0f, 0.5f);
    EXPECT_NEAR(body->GetAngVelocity(), reversed ? 1.0f : -1.0f, 1e-3f);
    EXPECT_TRUE(body->m_snap);
    Object(wheel)->Destroy();
    Step();
  }
}

TEST_F(Hazards, ElevatorRidesItsDirection)
{
  for (bool up : {true, false})
  {
    Handle lift = Spawn("Elevator", Vec3(0, 0, 0));
    // Replaces the archetype's own value of true, so one archetype covers both directions.
    Component<ElevatorPlat>(lift, EComponent::ElevatorPlat)->direction = up;
    Step(2);
    EXPECT_NEAR(Component<RigidBody>(lift, EComponent::BoxCollider)->GetVelocity().y, up ? 100.0f : -100.0f, 0.5f);
    Object(lift)->Destroy();
    Step();
  }
}
