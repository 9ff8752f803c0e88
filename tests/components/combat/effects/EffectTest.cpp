/*
 * Checks the timing and motion of small visual effects: followers, the pulser, warning texts, the
 * aiming arrow and the panning background. Most tests make one object with the component under
 * test, step the logic by a known time and read the result back. The times sit just before and
 * just after a limit, so a changed duration fails on one side or the other. A step is 1/60 s, and
 * the expected values follow from that.
 */
#include "components/combat/CombatKit.h"

#include "components/combat/players/AimingArrow.h"
#include "components/combat/effects/BackgroundPan.h"
#include "components/combat/effects/FollowTarget.h"
#include "components/combat/effects/Pulser.h"
#include "components/combat/events/WarningText.h"
#include "components/graphics/BasicParticleSystem.h"
#include "components/graphics/Sprite.h"

#include <cmath>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // Adds a target object to either combat fixture, so the same helpers work with and without
  // graphics. Inherited members are reached through this-> because the base depends on the
  // template parameter and plain names would not be looked up in it.
  template <typename Base>
  class EffectsOn : public Base
  {
  protected:
    // Gives the handle of the target's Transform, not of the object, since that is what the
    // effects hold. The target must be alive when this is called.
    Handle Target() { return this->Object(m_target)->GetComponentHandle(EComponent::Transform); }
    void SetUp() override
    {
      Base::SetUp();
      m_target = this->MakeObject({EComponent::Transform}, Vec3(10, 20, 0));
    }
    Handle m_target;
  };
  // Most effects need no drawing; the particle and sprite checks do.
  using Effects = EffectsOn<CombatTest>;
  using DrawnEffects = EffectsOn<DrawnCombatTest>;

  constexpr float PI = 3.14159265358979f;
}

TEST_F(Effects, AimingArrowAnglesAtTheFourAxes)
{
  struct Case
  {
    float x, y, angle;
  };
  const Case cases[] = {{1, 0, 0.0f}, {0, 1, PI / 2}, {-1, 0, PI}, {0, -1, -PI / 2}};
  for (const Case &c : cases)
  {
    float angle = AimingArrow::AngleOf(c.x, c.y);
    // Cosine and sine are compared instead of the angle, so angles a full turn apart count as
    // equal: pointing left may come back as PI or -PI.
    EXPECT_NEAR(std::cos(angle), std::cos(c.angle), 1e-5f) << c.x << ", " << c.y;
    EXPECT_NEAR(std::sin(angle), std::sin(c.angle), 1e-5f) << c.x << ", " << c.y;
  }
}

TEST_F(Effects, AimingArrowGoesWithoutAPushedStick)
{
  Handle arrow = MakeObject({EComponent::AimingArrow});
  auto *aim = Component<AimingArrow>(arrow, EComponent::AimingArrow);
  // With a valid player transform set, a missing target cannot be why the arrow goes.
  aim->m_playerTransform = Target();
  Step();
  EXPECT_EQ(Object(arrow), nullptr);  // no pad: the stick reads as centred
}

TEST_F(Effects, FollowersFollowThenFadeAndGo)
{
  struct Case
  {
    EComponent type;
    float follows;  // seconds it follows a live target
    float fades;
  };
  // The huge time for JuggernautEffect means it does not stop by itself within the test; losing
  // its target ends it.
  const Case cases[] = {{EComponent::FollowTarget, 5.0f, 0.3f},
                        {EComponent::DashEffect, 0.5f, 0.5f},
                        {EComponent::JuggernautEffect, 1.0e9f, 0.1f}};
  for (const Case &c : cases)
  {
    // An earlier case may have left the target at its second position.
    SetPosition(m_target, Vec3(10, 20, 0));
    Handle effect = MakeObject({c.type});
    GameComponent *follower = Object(effect)->GetComponentOfType(c.type);
    if (c.type == EComponent::FollowTarget)
      static_cast<FollowTarget *>(follower)->m_target = Target();
    else if (c.type == EComponent::DashEffect)
      static_cast<DashEffect *>(follower)->m_target = Target();
    else
      static_cast<JuggernautEffect *>(follower)->m_target = Target();
    Step();
    EXPECT_NEAR(Position(effect).x, 10.0f, 1e-4f);
    SetPosition(m_target, Vec3(30, 40, 0));
    Step();
    EXPECT_NEAR(Position(effect).y, 40.0f, 1e-4f);
    // Caps the wait at 2 s, so FollowTarget is not run for its full 5 s. DashEffect keeps its own
    // 0.5 s.
    float limit = std::fmin(c.follows, 2.0f);
    // Two steps have already run and are subtracted, so the total is limit + 0.05 s. For
    // DashEffect that is 0.55 s: it has stopped following but is still fading.
    StepSeconds(limit - 2 * Dt() + 0.05f);
    ASSERT_NE(Object(effect), nullptr);
    if (c.follows > 2.0f)
    {
      // Still following; end it by removing the target.
      Object(m_target)->Destroy();
      Step(2);  // gone at the end of the first frame's logic
      // The next case needs a live target again.
      m_target = MakeObject({EComponent::Transform}, Vec3(10, 20, 0));
    }
    EXPECT_NE(Object(effect), nullptr);
    // Covers the whole fade with two steps to spare. DashEffect reaches about 1.08 s, past its 0.5
    // s of following and 0.5 s of fading.
    StepSeconds(c.fades + 2 * Dt());
    EXPECT_EQ(Object(effect), nullptr) << static_cast<int>(c.type);
    Step();
  }
}

TEST_F(DrawnEffects, DashEffectStopsItsParticlesAfterHalfASecond)
{
  Handle effect = MakeObject({EComponent::BasicParticleSystem, EComponent::DashEffect});
  Component<DashEffect>(effect, EComponent::DashEffect)->m_target = Target();
  StepSeconds(0.45f);
  EXPECT_TRUE(Component<BasicParticleSystem>(effect, EComponent::BasicParticleSystem)->m_system.active);
  // 0.55 s in total, just past the half second, so the particles are off while the object still
  // fades. The next wait reaches 1.05 s and the object is gone.
  StepSeconds(0.1f);
  EXPECT_FALSE(Component<BasicParticleSystem>(effect, EComponent::BasicParticleSystem)->m_system.active);
  StepSeconds(0.5f);
  EXPECT_EQ(Object(effect), nullptr);
}

TEST_F(DrawnEffects, FollowerWithANullTargetStopsAtOnce)
{
  // m_target is left unset, so the effect must stay at x = 5 and go straight to its 0.3 s fade.
  Handle effect = MakeObject({EComponent::BasicParticleSystem, EComponent::FollowTarget}, Vec3(5, 5, 0));
  Step();
  EXPECT_FALSE(Component<FollowTarget>(effect, EComponent::FollowTarget)->m_following);
  EXPECT_NEAR(Position(effect).x, 5.0f, 1e-6f);
  StepSeconds(0.35f);
  EXPECT_EQ(Object(effect), nullptr);
}

TEST_F(Effects, PulserBreathesAndKeepsItsAmountAcrossASaveAndReload)
{
  std::string pulser = Block("Pulser", "    m_amount Vec2\n    {\n      X float 1.0\n      Y float 0.5\n    }\n" +
                                           Line("m_time", "float", "0.5"));
  Define("Pulse", {pulser});
  Handle object = Spawn("Pulse", Vec3());
  Step(30);  // growing for 0.5 s
  Vec3 scale = Component<Transform>(object, EComponent::Transform)->GetScale();
  // After m_time the scale has grown by the full amount: 1 + 1.0 in x and 1 + 0.5 in y. The next
  // 30 steps shrink it back to 1.
  EXPECT_NEAR(scale.x, 2.0f, 0.05f);
  EXPECT_NEAR(scale.y, 1.5f, 0.05f);
  Step(30);
  EXPECT_NEAR(Component<Transform>(object, EComponent::Transform)->GetScale().x, 1.0f, 0.05f);
  auto *p = Component<Pulser>(object, EComponent::Pulser);
  EXPECT_FLOAT_EQ(Field<Vec2>(p, "m_amount").x, 1.0f);
  // Saved as an archetype and made again: the amount is the one set.
  ASSERT_TRUE(m_engine->m_factory.m_archetypes.count("Pulse"));
  // Overwrites the cached archetype from the live object, which the next Spawn then copies. The
  // pulse has run by now, so an amount altered while running would be saved and show up below.
  m_engine->m_factory.m_archetypes["Pulse"].UpdateFromObject(*Object(object));
  Handle again = Spawn("Pulse", Vec3());
  EXPECT_FLOAT_EQ(Component<Pulser>(again, EComponent::Pulser)->m_amount.x, 1.0f);
  EXPECT_FLOAT_EQ(Component<Pulser>(again, EComponent::Pulser)->m_amount.y, 0.5f);
}

TEST_F(Effects, PulserWithNoTimeStandsStill)
{
  Define("Still", {Block("Pulser", Line("m_time", "float", "0"))});
  Handle object = Spawn("Still", Vec3());
  Step(5);
  Vec3 scale = Component<Transform>(object, EComponent::Transform)->GetScale();
  // A zero m_time must not end up as a divisor, which would make the scale infinite or NaN.
  EXPECT_TRUE(std::isfinite(scale.x));
  EXPECT_FLOAT_EQ(scale.x, 1.0f);
}

TEST_F(DrawnEffects, WarningTextBlinks)
{
  Handle text = MakeObject({EComponent::Sprite, EComponent::WarningText});
  Step(3);
  float alpha = Component<Sprite>(text, EComponent::Sprite)->Color.w;
  // Alpha falls by 10 a second, so three steps take away 30/60 and leave 0.5.
  EXPECT_NEAR(alpha, 1.0f - 30.0f * Dt(), 1e-3f);
  // Seven steps in all would take away 7/6, which is more than the full alpha, so the direction
  // has turned.
  Step(4);  // below 0 it turns
  EXPECT_TRUE(Component<WarningText>(text, EComponent::WarningText)->m_rising);
}

TEST_F(Effects, WarningTextGoesAfterTwoSeconds)
{
  // Made without a Sprite on purpose: the lifetime must run even when there is nothing to blink.
  Handle text = MakeObject({EComponent::WarningText});
  StepSeconds(1.95f);
  EXPECT_NE(Object(text), nullptr);
  StepSeconds(0.15f);
  EXPECT_EQ(Object(text), nullptr);
}

TEST_F(DrawnEffects, BackgroundPanScrollsBetweenToggles)
{
  Handle background = MakeObject({EComponent::Sprite, EComponent::BackgroundPan});
  Step(5);
  EXPECT_FLOAT_EQ(Component<Sprite>(background, EComponent::Sprite)->m_u0, 0.0f);
  Space()->GetHooks().Call(Events::TogglePan);
  Step(10);
  auto *sprite = Component<Sprite>(background, EComponent::Sprite);
  // Scrolls 0.01 a second, so ten steps give about 0.00167. The right edge moves along, which
  // keeps the visible span at 5.
  EXPECT_NEAR(sprite->m_u0, 0.01f * 10 * Dt(), 1e-5f);
  EXPECT_NEAR(sprite->m_u1, sprite->m_u0 + 5.0f, 1e-5f);
  Space()->GetHooks().Call(Events::TogglePan);
  // Copied before the further steps, to show that the second toggle has frozen the scroll.
  float stopped = sprite->m_u0;
  Step(5);
  EXPECT_FLOAT_EQ(Component<Sprite>(background, EComponent::Sprite)->m_u0, stopped);
}
