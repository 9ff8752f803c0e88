/*
 * Follows shots, damaging areas and explosions from their spawn to their removal: impacts, arena
 * bounds, limited life, fading and shrinking. The archetypes are written as text in SetUp with
 * short times, and the tests step to just before and just after a change is due. A handle whose
 * object has been removed gives null, which is how the tests see that something is gone. A frame
 * lasts about 0.0167 s, which the step counts rely on.
 */
#include "components/combat/CombatKit.h"

#include "components/combat/hazards/AOEDamage.h"
#include "components/combat/weapons/Bullet_Default.h"
#include "components/combat/effects/Explosion.h"
#include "components/graphics/PointLight.h"
#include "components/physics/RigidBody.h"

#include <cmath>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  class Projectiles : public CombatTest
  {
  protected:
    void SetUp() override
    {
      CombatTest::SetUp();
      // A fade time of 0 removes the shot on impact, leaving only its splash to examine.
      Define("Shot", {Collider("CircleCollider", 4.0f), Block("Bullet_Default", Line("fadeTime", "float", "0")),
                      Block("ImpactEffect", Line("m_effect", "std::string", "\"Splash\""))});
      // Stays for half a second after a hit, so its state can still be read then.
      Define("SlowShot", {Collider("CircleCollider", 4.0f),
                          Block("Bullet_Default", Line("fadeTime", "float", "0.5"))});
      Define("Wall", {Collider("BoxCollider", 40.0f, "", "Static")});
      Define("Splash", {Collider("CircleCollider", 10.0f),
                        Block("AOEDamage", Line("m_shrinks", "bool", "false"))});
      // The delay of 0.05 s is just under three frames (3 * 0.0167 = 0.0501), and the shrink time
      // of 0 adds no visible phase.
      Define("Area", {Collider("CircleCollider", 10.0f),
                      Block("AOEDamage", Line("m_radius", "float", "40") + Line("m_shrinkTime", "float", "0") +
                                             Line("m_shrinkDelay", "float", "0.05"))});
      Define("Bang", {Block("Explosion", Line("timer", "float", "0.5") + Line("lightFadeTime", "float", "0.25"))});
      Define("AnimBang", {Block("Explosion", Line("waitForAnim", "bool", "true"))});
    }
    Handle Shoot(const char *archetype, const Vec3 &at, const Vec3 &velocity)
    {
      Handle shot = Spawn(archetype, at);
      // The body is reached through its collider type, so the archetype needs a circle collider.
      Component<RigidBody>(shot, EComponent::CircleCollider)->SetVelocity(velocity);
      return shot;
    }
  };
}

TEST_F(Projectiles, ShotWithoutLingerSendsItsImpactAndGoes)
{
  Spawn("Wall", Vec3(0, 0, 0));
  // At 600 per second the shot covers about 10 units a frame and would cross the 60 units in six,
  // well within the 20 frames allowed.
  Handle shot = Shoot("Shot", Vec3(-60, 0, 0), Vec3(600, 0, 0));
  // Set so that the splash can be checked for the same owner, which must be passed on before the
  // shot is removed.
  Component<Bullet_Default>(shot, EComponent::Bullet_Default)->m_ownerPlayer = 2;
  for (int i = 0; i < 20 && Object(shot); ++i)
    Step();
  EXPECT_EQ(Object(shot), nullptr);
  ASSERT_EQ(CountOf("Splash"), 1);
  Handle splash = ObjectsOf("Splash")[0];
  EXPECT_EQ(Component<AOEDamage>(splash, EComponent::AOEDamage)->m_ownerPlayer, 2);
  // The splash must appear at the wall and not at the shot's start, 60 units away.
  EXPECT_LT(std::fabs(Position(splash).x), 40.0f);
}

TEST_F(Projectiles, ShotsPassThroughShots)
{
  // The two meet at the middle after about eight frames. In 20 frames a shot flies 100 units, so
  // the first gets from -40 to about 60, past the other's start.
  Handle a = Shoot("Shot", Vec3(-40, 0, 0), Vec3(300, 0, 0));
  Handle b = Shoot("Shot", Vec3(40, 0, 0), Vec3(-300, 0, 0));
  Step(20);
  EXPECT_NE(Object(a), nullptr);
  EXPECT_NE(Object(b), nullptr);
  EXPECT_GT(Position(a).x, 40.0f);
  EXPECT_EQ(CountOf("Splash"), 0);
}

TEST_F(Projectiles, ShotsLeaveTheArenaAtItsBounds)
{
  struct Case
  {
    Vec3 at;
    bool stays;
  };
  // The bounds are 1000 to the sides and 700 up and down, and they are inclusive: a shot exactly
  // on one stays, half a unit beyond it goes.
  const Case cases[] = {{Vec3(0, 700, 0), true},    {Vec3(0, 700.5f, 0), false}, {Vec3(-1000, 0, 0), true},
                        {Vec3(1000.5f, 0, 0), false}, {Vec3(0, -700.5f, 0), false}};
  for (const Case &c : cases)
  {
    Handle shot = Spawn("Shot", c.at);
    Step();
    EXPECT_EQ(Object(shot) != nullptr, c.stays) << c.at.x << ", " << c.at.y;
    // A shot that stayed is removed so that the next case starts without it.
    if (GameObject *left = Object(shot))
      left->Destroy();
    Step();
  }
}

TEST_F(Projectiles, LimitedLifeRunsOut)
{
  Handle shot = Spawn("Shot", Vec3());
  auto *bullet = Component<Bullet_Default>(shot, EComponent::Bullet_Default);
  bullet->limitedLife = true;
  // Five frames make 0.0835 s, still within the life of 0.1 s; seven make 0.117 s.
  bullet->ttl = 0.1f;
  Step(5);
  EXPECT_NE(Object(shot), nullptr);
  Step(2);
  EXPECT_EQ(Object(shot), nullptr);
}

TEST_F(Projectiles, HitOnTwoBodiesInOneStepStripsTheShotOnce)
{
  // Two walls touching the shot at once: both contacts of the step reach it.
  Spawn("Wall", Vec3(-20, 0, 0));
  Spawn("Wall", Vec3(20, 0, 0));
  // This archetype is used because a shot without a fade time would be gone before it could be
  // examined.
  Handle shot = Shoot("SlowShot", Vec3(0, 0, 0), Vec3(0, 0, 0));
  auto *bullet = Component<Bullet_Default>(shot, EComponent::Bullet_Default);
  bullet->lightFade = 0.25f;
  Step();
  Step();
  // Fetched again, because the hit has taken components off the shot since the pointer was
  // obtained.
  bullet = Component<Bullet_Default>(shot, EComponent::Bullet_Default);
  ASSERT_NE(bullet, nullptr);
  EXPECT_TRUE(bullet->m_struck);
  EXPECT_TRUE(bullet->m_fading);
  // Without its collider the fading shot can make no further contact.
  EXPECT_FALSE(Object(shot)->HasComponentOfType(EComponent::CircleCollider));
  // No light: the fade time is not turned into a rate.
  EXPECT_FLOAT_EQ(bullet->lightFade, 0.25f);
  // Slightly longer than the fade time of 0.5 s, which ends with the whole object removed.
  StepSeconds(0.55f);
  EXPECT_EQ(Object(shot), nullptr);
}

TEST_F(Projectiles, AreaTakesItsRadiusThenShrinksAwayAfterItsDelay)
{
  Handle area = Spawn("Area", Vec3());
  Step();
  RigidBody *circle = Component<RigidBody>(area, EComponent::CircleCollider);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->GetCollisionGroup(), "PlayerHitOnly");
  EXPECT_GT(Component<AOEDamage>(area, EComponent::AOEDamage)->m_radius, 0.0f);
  Step(3);  // the delay is over: a shrink time of 0 shrinks it within one frame
  // The flag is cleared when the shrinking is done, and the circle is taken off with it.
  EXPECT_FALSE(Component<AOEDamage>(area, EComponent::AOEDamage)->m_shrinks);
  EXPECT_FALSE(Object(area)->HasComponentOfType(EComponent::CircleCollider));
  EXPECT_NE(Object(area), nullptr);  // the object stays
}

TEST_F(Projectiles, ExplosionShowsThenFadesThenGoes)
{
  Handle bang = Spawn("Bang", Vec3());
  // Bang shows for 0.5 s and fades for 0.25 s. The checks fall at about 0.45 s (shown), 0.55 s
  // (fading), 0.75 s (still there) and 0.85 s (gone).
  StepSeconds(0.45f);
  EXPECT_FALSE(Component<Explosion>(bang, EComponent::Explosion)->m_fading);
  StepSeconds(0.1f);
  EXPECT_TRUE(Component<Explosion>(bang, EComponent::Explosion)->m_fading);
  StepSeconds(0.2f);
  EXPECT_NE(Object(bang), nullptr);
  StepSeconds(0.1f);
  EXPECT_EQ(Object(bang), nullptr);
}

TEST_F(Projectiles, ExplosionWaitingForItsAnimationStaysUntilAnimEnd)
{
  Handle bang = Spawn("AnimBang", Vec3());
  // Long enough to show that no timer ends the explosion while it waits for its animation.
  StepSeconds(3.0f);
  ASSERT_NE(Object(bang), nullptr);
  Object(bang)->GetHooks().Call(Events::AnimEnd);
  EXPECT_TRUE(Component<Explosion>(bang, EComponent::Explosion)->m_fading);
  // AnimBang sets no fade time, so the component's default applies, and it must be over within
  // this wait.
  StepSeconds(2.1f);
  EXPECT_EQ(Object(bang), nullptr);
}

namespace
{
  using LitProjectiles = DrawnCombatTest;
}

TEST_F(LitProjectiles, LightFadeBecomesARateOnTheFirstHitOnly)
{
  Define("Wall", {Collider("BoxCollider", 40.0f, "", "Static")});
  Define("LitShot", {Collider("CircleCollider", 4.0f),
                     Block("PointLight", "    m_brightness LightColor\n    {\n      R float 1\n      G float 1\n"
                                         "      B float 1\n      A float 2\n    }\n"),
                     Block("Bullet_Default", Line("fadeTime", "float", "0.5") + Line("lightFade", "float", "0.25"))});
  Spawn("Wall", Vec3(-20, 0, 0));
  Spawn("Wall", Vec3(20, 0, 0));
  Handle shot = Spawn("LitShot", Vec3(0, 0, 0));
  auto *light = Component<PointLight>(shot, EComponent::PointLight);
  ASSERT_NE(light, nullptr);
  // Read before the first step, because the fade lowers the brightness itself.
  float intensity = light->m_brightness.a;
  ASSERT_GT(intensity, 0.0f);
  Step(2);
  auto *bullet = Component<Bullet_Default>(shot, EComponent::Bullet_Default);
  ASSERT_NE(bullet, nullptr);
  ASSERT_TRUE(bullet->m_struck);
  // The intensity over 0.25 s per second, converted once although both
  // walls touched the shot in the same step.
  EXPECT_NEAR(bullet->lightFade, intensity / 0.25f, 1e-4f);
  // Past the light's 0.25 s but short of the shot's fade time of 0.5 s, so the shot is still there
  // to be asked.
  StepSeconds(0.3f);
  EXPECT_FALSE(Object(shot)->HasComponentOfType(EComponent::PointLight));
}
