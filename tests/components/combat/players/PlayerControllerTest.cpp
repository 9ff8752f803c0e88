/*
 * Drives a robot with simulated pad and keyboard input and reads back what its controller did:
 * shots counted, velocity, aim, ground contact and chosen animation. A typical test makes a
 * player, sets input or aim, advances frames with Step and then inspects the controller, its body
 * or the projectiles. The spread and fan tests call a weapon's Fire directly, so they write the
 * aim to the controller first and measure the projectiles before another step can move them.
 */
#include "components/combat/players/PlayerFixture.h"

#include <algorithm>
#include <cmath>

#include "components/combat/weapons/Automatic.h"
#include "components/combat/weapons/Shotgun.h"
#include "systems/input/InputManager.h"

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // Degrees in one radian: multiply the result of atan2 by it, divide an angle by it before cos or
  // sin.
  constexpr float kDegrees = 57.29578f;

  class PlayerControllerTest : public PlayerTest
  {
  protected:
    void SetUp() override
    {
      PlayerTest::SetUp();
      // Projectiles as the weapons expect them: a transform and a circle.
      for (const char *name : {"Bullet", "Bullet_shot", "Missile"})
      {
        // The tests below look projectiles up by these names. Without the archetypes
        // SpawnProjectile returns null and there would be no shots to measure.
        Handle model = MakeObject({EComponent::CircleCollider});
        DefineArchetype(name, model);
      }
      Step();
    }

    // Degrees counted from +x towards +y, so up is 90. The result jumps at 180, which is why the
    // tests that use it aim right or up.
    float AngleOf(const Vec3 &v) { return std::atan2(v.y, v.x) * kDegrees; }

    // Velocities of the newest projectiles of the archetype, read before any step.
    std::vector<Vec3> Velocities(const std::string &archetype)
    {
      // A shot without a circle body is left out, so a count of the result also checks that the
      // bodies are there.
      std::vector<Vec3> found;
      for (Handle shot : ObjectsOf(archetype))
        if (auto *body = Component<RigidBody>(shot, EComponent::CircleCollider))
          found.push_back(body->GetVelocity());
      return found;
    }
  };
}

TEST_F(PlayerControllerTest, HeldTriggerFiresByEachWeaponsCoolDown)
{
  struct Case
  {
    const char *weapon;
    int shotsIn60Frames;
  };
  // Nine shots in 60 frames fit one every seven frames: 1, 8, 15 and so on up to 57. A weapon
  // listed with 1 fires once per pull however long the trigger is held, and WLaser fires on every
  // frame.
  const Case cases[] = {{"Pistol", 1}, {"Automatic", 9}, {"Shotgun", 1}, {"Missile", 1}, {"WLaser", 60}};
  AttachPad(1);
  for (const Case &c : cases)
  {
    Handle player = MakePlayer(1, Vec3(0, 0, 0));
    ASSERT_TRUE(Combat(player).GiveWeapon(c.weapon));
    SetPad(1, {0, 0, 0, 0, 0, 0, 255});
    Step(60);
    EXPECT_EQ(Controller(player)->m_shots, c.shotsIn60Frames) << c.weapon;
    // A new pull fires the one-shot weapons again.
    ReleasePad(1);
    // The controller has to see a frame with the trigger up, or the next 255 would be the same
    // pull going on.
    Step();
    int before = Controller(player)->m_shots;
    SetPad(1, {0, 0, 0, 0, 0, 0, 255});
    Step(8);
    EXPECT_GT(Controller(player)->m_shots, before) << c.weapon << " after a new pull";
    ReleasePad(1);
    // The next case makes another player on the same pad, so this one has to be gone first. The
    // new controller also starts its own shot count.
    Object(player)->Destroy();
    Step();
  }
}

TEST_F(PlayerControllerTest, RecoilOnlyInTheAir)
{
  AttachPad(1);
  Handle player = MakePlayer(1, Vec3(0, 0, 0));
  Step();
  Combat(player).GiveWeapon("Shotgun");
  // There is no floor here, so the robot is in the air. Starting from rest makes the speed after
  // the step the recoil's doing: an aim along +x must push towards -x.
  Body(player)->SetVelocity(Vec3(0, 0, 0));
  Controller(player)->m_aim = Vec3(1, 0, 0);
  SetPad(1, {0, 0, 0, 0, 0, 0, 255});
  Step();
  EXPECT_LT(Body(player)->GetVelocity().x, -500.0f) << "pushed back against the aim";
}

TEST_F(PlayerControllerTest, AutomaticSpreadLeansFromMinusSevenToPlusThree)
{
  Handle player = MakePlayer(1, Vec3(0, 0, 0));
  Step();
  Controller(player)->m_aim = Vec3(0, 1, 0);
  Automatic automatic;
  // The extremes start the wrong way round so that the first shot replaces both. With the aim at
  // 90 degrees, a shot flying at 85 counts as a turn of -5.
  float low = 1e9f, high = -1e9f;
  for (int i = 0; i < 300; ++i)
  {
    automatic.Fire(Object(player));
    for (const Vec3 &v : Velocities("Bullet"))
    {
      EXPECT_NEAR(v.Length(), 900.0f, 0.5f);
      float turn = AngleOf(v) - 90.0f;
      low = std::min(low, turn);
      high = std::max(high, turn);
    }
    // Velocities collects all living bullets, so old ones are removed at once, without running a
    // frame, to keep each round to its own shot.
    for (Handle shot : ObjectsOf("Bullet"))
      Object(shot)->Destroy();
    m_space->Cleanup();
  }
  EXPECT_GE(low, -7.01f);
  EXPECT_LE(high, 3.01f);
  // The draws are random and need not hit the very ends, so these limits leave two degrees at each
  // side: -7 to -5 and 1 to 3.
  EXPECT_LT(low, -5.0f) << "draws reach the low end";
  EXPECT_GT(high, 1.0f) << "draws reach the high end";
}

TEST_F(PlayerControllerTest, ShotgunFansNinePelletsInStepsOfFourAndAHalfDegrees)
{
  Handle player = MakePlayer(1, Vec3(0, 0, 0));
  Step();
  Controller(player)->m_aim = Vec3(1, 0, 0);
  Shotgun shotgun;
  shotgun.Fire(Object(player));
  std::vector<float> angles;
  for (const Vec3 &v : Velocities("Bullet_shot"))
  {
    EXPECT_NEAR(v.Length(), 1000.0f, 0.5f);
    angles.push_back(AngleOf(v));
  }
  // Sorting makes the check independent of the order in which the pellets were spawned.
  std::sort(angles.begin(), angles.end());
  ASSERT_EQ(angles.size(), 9u);
  // Pellet 0 lies at -18 degrees, pellet 4 at -18 + 4.5 * 4 = 0, along the aim, and pellet 8 at
  // +18.
  for (int i = 0; i < 9; ++i)
    EXPECT_NEAR(angles[i], -18.0f + 4.5f * i, 0.01f);
}

TEST_F(PlayerControllerTest, AMissingProjectileArchetypeIsLoggedAndNothingBreaks)
{
  Handle player = MakePlayer(1, Vec3(0, 0, 0));
  Step();
  // Counted beforehand to show that a failed spawn leaves no half-made object in the space.
  int objects = m_space->ObjectCount();
  Automatic automatic;
  EXPECT_EQ(automatic.SpawnProjectile(Object(player), "NoSuchProjectile", 1000.0f), nullptr);
  EXPECT_EQ(LogCount("no projectile archetype \"NoSuchProjectile\""), 1);
  EXPECT_EQ(m_space->ObjectCount(), objects);
  // The archetype exists this time, so the null result comes from the missing owner.
  EXPECT_EQ(automatic.SpawnProjectile(nullptr, "Bullet", 1000.0f), nullptr);
}

TEST_F(PlayerControllerTest, LandingJumpingAndDashing)
{
  AttachPad(1);
  // The floor's top is at -100 + 20 = -80 and the robot's underside at -48 - 30 = -78, which
  // leaves a gap of 2 units.
  MakeSurface(Vec3(0, -100, 0), 800, 40);
  // Just above the floor, drifting down onto it.
  Handle player = MakePlayer(1, Vec3(0, -48, 0));
  Step();
  Body(player)->SetVelocity(Vec3(0, -100, 0));
  // The limit of 30 frames makes a robot that never lands fail at the assertion instead of looping
  // forever.
  for (int i = 0; i < 30 && !Controller(player)->m_movement.m_grounded; ++i)
    Step();
  ASSERT_TRUE(Controller(player)->m_movement.m_grounded) << "stuck to the walkable floor";
  Vec3 n = Controller(player)->m_movement.m_surfaceNormal;
  EXPECT_NEAR(n.y, -1.0f, 1e-3f) << n.x << "," << n.y << " gravity points into the floor";
  EXPECT_GT(Controller(player)->m_movement.m_surfaceContacts, 0);
  Step(30);  // the first jump waits for the cool-down
  SetPad(1, {Platform::PAD_A});
  Step();
  EXPECT_FALSE(Controller(player)->m_movement.m_dashed) << "the jump's press is no dash";
  EXPECT_FALSE(Controller(player)->m_movement.m_grounded);
  EXPECT_GT(Body(player)->GetVelocity().y, 500.0f) << "straight off the floor";
  ReleasePad(1);
  Step(5);

  // In the air: one dash; with no stick it goes right unless the left shoulder asked.
  SetPad(1, {Platform::PAD_LEFT_SHOULDER});
  Step();
  EXPECT_TRUE(Controller(player)->m_movement.m_dashed);
  EXPECT_NEAR(Body(player)->GetVelocity().x, -1000.0f, 1.0f);
  ReleasePad(1);
  // A frame with the pad released makes the right shoulder a new press, so only the one-dash rule
  // can refuse it. A second dash would turn the speed from -1000 to the right.
  Step();
  SetPad(1, {Platform::PAD_RIGHT_SHOULDER});
  Step();
  EXPECT_LT(Body(player)->GetVelocity().x, 0.0f) << "only one dash until the next landing";
}

TEST_F(PlayerControllerTest, WalkingOffThePlatformDrifts)
{
  MakeSurface(Vec3(0, -100, 0), 200, 40);
  Handle player = MakePlayer(1, Vec3(0, -48, 0));
  Step();
  Body(player)->SetVelocity(Vec3(0, -100, 0));
  for (int i = 0; i < 30 && !Controller(player)->m_movement.m_grounded; ++i)
    Step();
  ASSERT_TRUE(Controller(player)->m_movement.m_grounded);
  // The platform ends at x = 100 and the robot is 20 wide to each side, so 400 is well clear of
  // it. The controller then gets six frames to notice the lost contact.
  SetPosition(player, Vec3(400, 0, 0));
  Step(6);
  EXPECT_FALSE(Controller(player)->m_movement.m_grounded);
  EXPECT_NEAR(Body(player)->GetVelocity().Length(), 50.0f, 1.0f);
}

TEST_F(PlayerControllerTest, AnimationBySateAndAim)
{
  struct Case
  {
    int state;
    float aimDegrees;
    bool shooting;
    const char *sequence;
    bool flip;
    float rate;
  };
  // States 0, 1 and 2 select idle, run and jump. Aims to the left mirror the right-hand sequences:
  // 135 degrees plays "upright" flipped, 45 plays it unflipped. Straight up and straight down are
  // flipped too. Shooting in a jump halves the rate to 12.
  const Case cases[] = {
    {0, 0, false, "idle", false, 24},
    {1, 0, false, "run", false, 24},
    {2, 0, false, "jump", false, 24},
    {0, 10, true, "idle_shoot_right", false, 24},
    {0, 45, true, "idle_shoot_upright", false, 24},
    {1, 90, true, "run_shoot_up", true, 24},
    {1, 135, true, "run_shoot_upright", true, 24},
    {2, 170, true, "jump_shoot_right", true, 12},
    {2, -45, true, "jump_shoot_downright", false, 12},
    {0, -90, true, "idle_shoot_down", true, 24},
    {1, -150, true, "run_shoot_downright", true, 24},
  };
  for (const Case &c : cases)
  {
    PlayerController::Animation animation;
    float a = c.aimDegrees / kDegrees;
    // The stick argument has no x or y part, so the flip in the shooting cases comes from the aim
    // alone.
    PlayerController::SelectAnimation(animation, c.state, 0.0f, Vec3(0, 0, 1), Vec3(std::cos(a), std::sin(a), 0),
                                      c.shooting);
    EXPECT_EQ(animation.m_sequence, c.sequence) << c.aimDegrees;
    EXPECT_EQ(animation.m_flipX, c.flip) << c.aimDegrees;
    EXPECT_FLOAT_EQ(animation.m_rate, c.rate) << c.aimDegrees;
    EXPECT_EQ(animation.m_range, c.state == 2) << c.aimDegrees;
  }
  // Seen in the robot's own frame: on a wall (turned a quarter) "up" in the world is "right" for it.
  PlayerController::Animation turned;
  // The world aim of 90 degrees less the robot's turn of 90 leaves 0, which is "right".
  PlayerController::SelectAnimation(turned, 0, 1.5707963f, Vec3(0, 0, 1), Vec3(0, 1, 0), true);
  EXPECT_EQ(turned.m_sequence, "idle_shoot_right");
  // Running against the aim plays backwards; running without aiming faces the stick.
  PlayerController::Animation running;
  PlayerController::SelectAnimation(running, 1, 0.0f, Vec3(-1, 0, 0), Vec3(1, 0, 0), true);
  EXPECT_TRUE(running.m_reverse);
  // The same object goes in again, so the call itself must clear the m_reverse set by the one
  // before.
  PlayerController::SelectAnimation(running, 1, 0.0f, Vec3(-1, 0, 0), Vec3(1, 0, 0), false);
  EXPECT_FALSE(running.m_reverse);
  EXPECT_TRUE(running.m_flipX);
}

TEST_F(PlayerControllerTest, TheKeyboardPlaysPadZero)
{
  // Windows virtual key codes. A letter's code is that of its capital, so D is 0x44.
  constexpr unsigned VK_UP = 0x26, VK_D = 0x44, VK_SPACE = 0x20;
  // The keyboard's aim is shared by the class and not held by a player, so it is reset here in
  // case an earlier test turned it.
  PlayerController::KeyboardAim() = Vec2(1, 0);
  Handle player = MakePlayer(0, Vec3(0, 0, 0));
  Step();
  KeyDown(VK_D);
  KeyDown(VK_UP);
  Step(2);
  EXPECT_GT(Input()->m_pads[0].m_state.m_gamepad.m_thumbRY, 0) << "the arrows write the right stick";
  Vec3 aim = Controller(player)->m_aim;
  EXPECT_GT(aim.y, 0.0f);
  EXPECT_NEAR(aim.Length(), 1.0f, 1e-4f);
  Step(30);
  EXPECT_GT(Controller(player)->m_aim.y, aim.y) << "the aim turns gradually";
  // D stays down, so the check below also shows that this key alone does not turn the aim.
  KeyUp(VK_UP);
  Step(2);
  Vec3 kept = Controller(player)->m_aim;
  Step(5);
  EXPECT_NEAR(Controller(player)->m_aim.x, kept.x, 1e-4f) << "released arrows keep the aim";
  EXPECT_EQ(Controller(player)->m_shots, 0);
  KeyDown(VK_SPACE);
  Step(3);
  EXPECT_EQ(Controller(player)->m_shots, 1) << "Space pulls the trigger once for the Pistol";
  KeyUp(VK_SPACE);
  KeyUp(VK_D);
  Step();
}
