#include "components/combat/CombatKit.h"

#include "components/combat/hazards/GiantKillBox.h"
#include "components/combat/events/LevelEvent.h"
#include "components/combat/hazards/Pinwheel.h"
#include "systems/graphics/VantorGraphics.h"

#include <cmath>
#include <memory>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  class LevelEvents : public CombatTest
  {
  protected:
    void SetUp() override
    {
      CombatTest::SetUp();
      // Plain objects: the events only make and place them.
      DefineMarkers({"Asteroid"});
      // The wheel itself, which removes itself once outside the arena.
      Define("Pinwheel", {Block("Pinwheel")});
      Define("KillBoxBig", {Block("GiantKillBox")});
      m_level = MakeObject({EComponent::Transform});
    }
    GameComponent *Level() { return Object(m_level)->GetComponentOfType(EComponent::Transform); }

    Handle m_level;
  };
}

TEST_F(LevelEvents, AsteroidShowerWavesFollowTheTimer)
{
  LEAsteroids shower;
  shower.Start(Level());
  EXPECT_EQ(CountOf("Asteroid"), 3);
  for (Handle rock : ObjectsOf("Asteroid"))
  {
    Vec3 p = Position(rock);
    EXPECT_GE(p.z, 175.0f);
    EXPECT_LE(p.z, 250.0f);
    EXPECT_LE(std::fabs(p.x), 800.0f);
    EXPECT_LE(std::fabs(p.y), 300.0f);
  }
  // (time of the update, asteroids made by then)
  struct Point
  {
    float at;
    int count;
  };
  // The first update runs a wave, two more follow 2 s apart, the last one
  // with waves left sets 2 s too; from then on every 5 s.
  const Point points[] = {{0.1f, 6},   {1.9f, 6},   {2.2f, 9},   {3.9f, 9},   {4.3f, 12},
                          {5.9f, 12},  {6.3f, 15},  {10.9f, 15}, {11.3f, 18}, {16.4f, 21}};
  const float dt = 0.1f;
  float time = 0.0f;
  for (const Point &point : points)
  {
    while (time < point.at - 1e-4f)
    {
      time += dt;
      shower.Update(dt);
    }
    EXPECT_EQ(CountOf("Asteroid"), point.count) << "at " << point.at;
  }
}

TEST_F(LevelEvents, GrinderEventWarnsAheadAndSendsABoxEverySevenSeconds)
{
  LEGrinderBig grinder;
  grinder.Start(Level());
  ASSERT_EQ(CountOf("KillBoxBig"), 1);
  Handle first = ObjectsOf("KillBoxBig")[0];
  Vec3 start = Position(first);
  EXPECT_NEAR(std::fabs(start.x), 1000.0f, 1e-3f);
  EXPECT_NEAR(start.y, 0.0f, 1e-6f);
  EXPECT_EQ(Component<GiantKillBox>(first, EComponent::GiantKillBox)->m_movingLeft, start.x > 0.0f);
  const float dt = 0.1f;
  for (int i = 0; i < 44; ++i)
    grinder.Update(dt);
  EXPECT_FALSE(grinder.m_warned);  // 4.4 s: timer 2.6
  grinder.Update(dt);
  grinder.Update(dt);
  EXPECT_TRUE(grinder.m_warned);
  bool side = grinder.m_warningSide;
  for (int i = 0; i < 23; ++i)
    grinder.Update(dt);
  EXPECT_EQ(CountOf("KillBoxBig"), 1);  // 6.9 s
  grinder.Update(dt);
  grinder.Update(dt);
  ASSERT_EQ(CountOf("KillBoxBig"), 2);
  EXPECT_FALSE(grinder.m_warned);
  for (Handle box : ObjectsOf("KillBoxBig"))
  {
    if (box == first)
      continue;
    Vec3 p = Position(box);
    EXPECT_NEAR(p.x, side ? -1000.0f : 1000.0f, 1e-3f);
    EXPECT_LE(std::fabs(p.y), 250.0f);
    EXPECT_EQ(Component<GiantKillBox>(box, EComponent::GiantKillBox)->m_movingLeft, !side);
    EXPECT_NEAR(Component<Transform>(box, EComponent::Transform)->GetScale().x, 2.0f, 1e-6f);
  }
}

// The pinwheel starts half the graphics window's width out, on either side;
// without a window width (none yet, or no graphics system) the picture's
// 1920 stands in.
// The wheel starts at the picture's edge whatever the window's size: the
// picture is scaled into the window, so a start at half the window's pixel
// width would be inside the arena on a small screen and removed at once on
// a wide one.
TEST_F(LevelEvents, PinwheelStartsAtThePicturesEdgeInEveryWindow)
{
  ASSERT_EQ(GRAPHICS, nullptr) << "this fixture runs without graphics";
  // Only its window width is read: a system that is never started.
  auto graphics = std::make_unique<VantorGraphics>(nullptr);
  struct Case
  {
    int width;
    bool graphics;
  };
  const Case cases[] = {{1920, true}, {1366, true}, {1600, true}, {2560, true}, {0, true}, {0, false}};
  for (const Case &c : cases)
  {
    if (!c.graphics)
      graphics.reset();
    else
      graphics->m_windowWidth = c.width;
    int left = 0;
    for (int i = 0; i < 40; ++i)
    {
      LEPinwheel event;
      event.Start(Level());
      std::vector<Handle> wheels = ObjectsOf("Pinwheel");
      ASSERT_EQ(wheels.size(), 1u);
      Vec3 p = Position(wheels[0]);
      EXPECT_NEAR(std::fabs(p.x), 960.0f, 1e-3f) << "window width " << c.width << (c.graphics ? "" : ", no graphics");
      EXPECT_NEAR(p.z, 1.0f, 1e-6f);
      left += p.x < 0.0f;
      Step();
      ASSERT_EQ(ObjectsOf("Pinwheel").size(), 1u) << "removed on its first step, window width " << c.width;
      Object(wheels[0])->Destroy();
      Step();
    }
    EXPECT_GT(left, 5) << "window width " << c.width;
    EXPECT_LT(left, 35) << "window width " << c.width;
  }
}

TEST_F(LevelEvents, EventsOutliveNothingOnceTheLevelIsGone)
{
  LEAsteroids shower;
  shower.Start(Level());
  Object(m_level)->Destroy();
  Step();
  int before = CountOf("Asteroid");
  shower.Update(1.0f);
  EXPECT_EQ(CountOf("Asteroid"), before);
}
