/*
 * Sends lighting events to BlockLights components and reads the outcome from the SpriteLight on
 * the same object. Send() goes through the space with a group mask, while Frame() and Step() move
 * time by calling the per-frame event directly. Permanent events set the defaults a light falls
 * back on; timed ones become overrides that can interrupt each other and wait in m_saved. Most
 * tests tell the events apart by their red value, and the effect tests follow the alpha as the
 * intensity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "components/debug/Tester.h"
#include "components/graphics/SpriteLight.h"
#include "components/match/lights/BlockLights.h"
#include "engine/hooks/Events.h"
#include "components/match/lights/LightsFixture.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

using namespace Framework;

namespace
{
  constexpr float kStep = 0.0167f;

  // Arena lights (a sprite light with a light-group component) in a space of
  // the engine, stepped by sending the space's per-frame event.
  class BlockLightsTest : public LightsTest
  {
  protected:
    BlockLightsTest() : LightsTest("lights", false) {}

    // The group is set and the components are attached before Initialize() runs. The object is
    // looked up through its handle at each step, so no object pointer is held while components are
    // created.
    Handle MakeLight(int group, bool withLight = true)
    {
      GameObject *object = MakeObject(m_space);
      Handle self = object->m_self;
      if (withLight)
        m_space->GetObject(self)->AddComponent(m_space->CreateComponent(EComponent::SpriteLight));
      auto *lights = static_cast<BlockLights *>(m_space->CreateComponent(EComponent::BlockLights));
      lights->m_group = group;
      m_space->GetObject(self)->AddComponent(lights);
      m_space->GetObject(self)->Initialize();
      return self;
    }
    BlockLights *Lights(Handle object)
    {
      return m_space->GetObject(object)->GetComponent<BlockLights>(EComponent::BlockLights);
    }
    SpriteLight *Light(Handle object)
    {
      return m_space->GetObject(object)->GetComponent<SpriteLight>(EComponent::SpriteLight);
    }
    float Intensity(Handle object) { return Light(object)->m_brightness.a; }

    void Send(unsigned mask, LightingEventArgs args) { m_space->GetHooks().Call(Events::LightingEvent, mask, args); }
    void Step(float seconds)
    {
      // Time moves in whole steps and so rounds up: Step(1.1f) makes 66 updates, about 1.102 s.
      // The small margin keeps float error from adding one more update when the steps already fill
      // the span.
      for (float t = 0.0f; t + 1e-4f < seconds; t += kStep)
        m_space->GetHooks().Call(Events::LogicUpdate, kStep);
    }
    // One update of exactly dt, for tests whose timers must come out to the number. It hides the
    // fixture's Frame() without arguments.
    void Frame(float dt) { m_space->GetHooks().Call(Events::LogicUpdate, dt); }

    // The static effect shows its colour unchanged, so a distinct r per event lets Red() tell
    // which settings are showing.
    static LightingEventArgs Static(float r, float duration, bool permanent = false)
    {
      LightingEventArgs args;
      args.duration = duration;
      args.permanent = permanent;
      args.settings.fx = BlockLights::FX_STATIC;
      args.settings.color = LightColor{r, 0.0f, 0.0f, 0.5f};
      return args;
    }
    float Red(Handle object) { return Light(object)->m_brightness.r; }
  };
}

TEST_F(BlockLightsTest, MasksSelectTheLightsOfTheirGroups)
{
  // A light is reached when its group and the mask share a bit: 3 & 0xaaaaaaaa is 2, so it
  // answers, while 1 & 0xaaaaaaaa is 0. Group 0 shares no bit even with a full mask.
  struct Case
  {
    int group;
    unsigned mask;
    bool reached;
  } cases[] = {{1, 0x55555555u, true},  {2, 0x55555555u, false}, {3, 0x55555555u, true},
               {3, 0xaaaaaaaau, true},  {1, 0xaaaaaaaau, false}, {0, 0xffffffffu, false},
               {1 << 18, 0xffffffffu, true}, {1 << 14, 1u << 14, true}};
  for (const Case &c : cases)
  {
    // Lights of earlier cases stay in the space and get the later events too, so each case reads
    // only the light it has just made.
    Handle light = MakeLight(c.group);
    Send(c.mask, Static(0.25f, 0.0f, true));
    EXPECT_EQ(Red(light) == 0.25f, c.reached) << c.group << " " << std::hex << c.mask;
  }
}

TEST_F(BlockLightsTest, TheObjectEventReachesOneLightWhateverItsGroup)
{
  Handle light = MakeLight(0);
  Handle other = MakeLight(0);
  LightingEventArgs args = Static(0.75f, 0.0f, true);
  // The event goes to the object's own hooks and carries no mask. Both lights have group 0, which
  // no mask can reach, so only this path can have changed the first one.
  m_space->GetObject(light)->GetHooks().Call(Events::ObjectLightingEvent, args);
  EXPECT_EQ(Red(light), 0.75f);
  EXPECT_NE(Red(other), 0.75f);
}

// A saved override keeps losing time while another one covers it: the second B lasted is taken
// from A's remaining three.
TEST_F(BlockLightsTest, InterruptedOverridesResumeWithTheTimeTheyHadLeft)
{
  Handle light = MakeLight(1);
  Send(1, Static(0.1f, 0.0f, true));  // defaults
  Send(1, Static(0.2f, 5.0f));        // A
  Frame(2.0f);
  Send(1, Static(0.3f, 1.0f));  // B interrupts A with 3 s left
  EXPECT_EQ(Red(light), 0.3f);
  Frame(0.5f);
  EXPECT_EQ(Red(light), 0.3f);
  Frame(0.5f);
  EXPECT_EQ(Red(light), 0.2f);  // A again, 3 - 1 = 2 s left
  EXPECT_FLOAT_EQ(Lights(light)->m_overrideTimer, 2.0f);
  // A has 2 s here; 1.5 s leaves half a second, and the next frame uses it up. With nothing saved
  // beneath, the default 0.1 returns.
  Frame(1.5f);
  EXPECT_EQ(Red(light), 0.2f);
  Frame(0.5f);
  EXPECT_EQ(Red(light), 0.1f);
  EXPECT_FALSE(Lights(light)->m_overrideActive);
}

TEST_F(BlockLightsTest, AnOverrideThatRanOutWhileInterruptedIsDropped)
{
  Handle light = MakeLight(1);
  Send(1, Static(0.1f, 0.0f, true));
  Send(1, Static(0.2f, 5.0f));  // A
  Frame(2.0f);
  Send(1, Static(0.3f, 4.0f));  // B outlasts what A had left
  // A had 3 s left and B covers it for 4, so nothing of A remains when B ends and the light goes
  // straight to its default.
  Frame(4.0f);
  EXPECT_EQ(Red(light), 0.1f);
  EXPECT_FALSE(Lights(light)->m_overrideActive);
  EXPECT_TRUE(Lights(light)->m_saved.empty());
}

TEST_F(BlockLightsTest, AChainOfThreeUnwindsInOrder)
{
  Handle light = MakeLight(1);
  Send(1, Static(0.1f, 0.0f, true));
  Send(1, Static(0.2f, 10.0f));  // A
  Frame(1.0f);
  Send(1, Static(0.3f, 4.0f));  // B: A has 9 s left
  Frame(1.0f);
  Send(1, Static(0.4f, 1.0f));  // C: B has 3 s left
  EXPECT_EQ(Lights(light)->m_saved.size(), 2u);
  Frame(1.0f);
  EXPECT_EQ(Red(light), 0.3f);  // B with 3 - 1 = 2 s
  EXPECT_FLOAT_EQ(Lights(light)->m_overrideTimer, 2.0f);
  // A was saved with 9 s and has since been covered for 1 s by B, 1 s by C and 2 s by B again,
  // which leaves 5.
  Frame(2.0f);
  EXPECT_EQ(Red(light), 0.2f);  // A with 9 - 4 = 5 s
  EXPECT_FLOAT_EQ(Lights(light)->m_overrideTimer, 5.0f);
  Frame(5.0f);
  EXPECT_EQ(Red(light), 0.1f);
  EXPECT_TRUE(Lights(light)->m_saved.empty());
}

TEST_F(BlockLightsTest, APermanentEventDuringAnOverrideShowsWhenItEnds)
{
  Handle light = MakeLight(1);
  Send(1, Static(0.2f, 1.0f));
  Send(1, Static(0.6f, 0.0f, true));
  // The permanent event only replaces the defaults while an override runs, so the override's red
  // stays visible.
  EXPECT_EQ(Red(light), 0.2f);
  Step(1.1f);
  EXPECT_EQ(Red(light), 0.6f);
}

TEST_F(BlockLightsTest, LetterPatternShowsEachLetterForItsShare)
{
  Handle light = MakeLight(1);
  LightingEventArgs args;
  args.permanent = true;
  args.settings.fx = BlockLights::FX_PATTERN;
  // value1 is the time for one pass over the whole pattern, so two letters get half a second each.
  // Letters map evenly from 'a' = 0 to 'z' = 1.
  args.settings.value1 = 1.0f;
  args.settings.pattern = "az";
  Send(1, args);
  // Steps of 0.125 s: 'a' for 0.5 s, 'z' for 0.5 s, over and over.
  const float expected[] = {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1};
  for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
  {
    // 0.125 is exact in binary, so the sums don't drift at a letter's edge. After four frames, at
    // exactly 0.5 s, 'a' still shows; the fifth brings 'z'.
    Frame(0.125f);
    EXPECT_NEAR(Intensity(light), expected[i], 1e-4f) << i;
  }
  // 'm' is 12/25.
  args.settings.pattern = "m";
  Send(1, args);
  Frame(0.1f);
  EXPECT_NEAR(Intensity(light), 0.48f, 1e-5f);
}

// With no letters there is nothing to share the time among, and the intensity stays at the alpha
// of the settings' colour.
TEST_F(BlockLightsTest, AnEmptyPatternHoldsTheIntensity)
{
  Handle light = MakeLight(1);
  LightingEventArgs args;
  args.permanent = true;
  args.settings.fx = BlockLights::FX_PATTERN;
  args.settings.color = LightColor{1, 1, 1, 0.7f};
  Send(1, args);
  Step(1.0f);
  EXPECT_NEAR(Intensity(light), 0.7f, 1e-6f);
}

TEST_F(BlockLightsTest, BlinkAlternatesStartingHigh)
{
  Handle light = MakeLight(1);
  LightingEventArgs args;
  args.permanent = true;
  args.settings.fx = BlockLights::FX_BLINK;
  // value1 is the low level, value3 the high one and value5 the time spent on each, here two
  // frames of 0.125 s.
  args.settings.value1 = 0.1f;
  args.settings.value3 = 0.9f;
  args.settings.value5 = 0.25f;
  Send(1, args);
  const float expected[] = {0.9f, 0.9f, 0.1f, 0.1f, 0.9f, 0.9f, 0.1f};
  for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
  {
    Frame(0.125f);
    EXPECT_NEAR(Intensity(light), expected[i], 1e-5f) << i;
  }
}

TEST_F(BlockLightsTest, FlickerStaysInsideItsBands)
{
  Handle light = MakeLight(1);
  LightingEventArgs args;
  args.permanent = true;
  args.settings.fx = BlockLights::FX_FLICKER;
  // Each band is a centre and a reach: 0.2 ± 0.05 gives 0.15 to 0.25, and 0.8 ± 0.1 gives 0.7 to
  // 0.9. A value in the gap between them fails at once.
  args.settings.value1 = 0.2f;
  args.settings.value2 = 0.05f;
  args.settings.value3 = 0.8f;
  args.settings.value4 = 0.1f;
  Send(1, args);
  int low = 0, high = 0;
  for (int i = 0; i < 2000; ++i)
  {
    Frame(kStep);
    float v = Intensity(light);
    bool inLow = v >= 0.15f - 1e-5f && v <= 0.25f + 1e-5f;
    bool inHigh = v >= 0.7f - 1e-5f && v <= 0.9f + 1e-5f;
    ASSERT_TRUE(inLow || inHigh) << v;
    low += inLow;
    high += inHigh;
  }
  // The values are random, so each band only has to get more than a quarter of the 2000 frames,
  // not an even half.
  EXPECT_GT(low, 500);
  EXPECT_GT(high, 500);
}

TEST_F(BlockLightsTest, FadeGoesThereAndBackWithItsEase)
{
  for (unsigned ease : {0u, 1u, 2u})
  {
    Handle light = MakeLight(1);
    LightingEventArgs args;
    args.permanent = true;
    args.settings.fx = BlockLights::FX_FADE;
    args.settings.ease = ease;
    Send(1, args);  // the defaults: 0.6 to 1.0 in 5 s
    // An update of no length applies the effect at its starting point without moving its clock.
    Frame(0.0f);
    EXPECT_NEAR(Intensity(light), 0.6f, 1e-4f) << ease;
    Frame(2.5f);
    float t = 0.5f;
    // Halfway there, ease 0 gives w = 0.5 and an intensity of 0.8, ease 1 gives 0.25 and 0.9, and
    // ease 2 gives 0.75 and 0.7. The three curves can thus be told apart here, while they agree at
    // both ends.
    float w = ease == 0 ? t : ease == 1 ? t * t : t * (2 - t);
    EXPECT_NEAR(Intensity(light), (1 - w) * 1.0f + w * 0.6f, 1e-4f) << ease;
    Frame(2.5f);
    EXPECT_NEAR(Intensity(light), 1.0f, 1e-4f) << ease;
    Frame(5.0f);
    EXPECT_NEAR(Intensity(light), 0.6f, 1e-4f) << ease;
  }
}

TEST_F(BlockLightsTest, AFadeOfNoLengthDoesNotDivideByZero)
{
  Handle light = MakeLight(1);
  LightingEventArgs args;
  args.permanent = true;
  args.settings.fx = BlockLights::FX_FADE;
  // value3 is the fade's length. Elapsed time over length would be 0/0 at the start, and the NaN
  // would go on into the brightness.
  args.settings.value3 = 0.0f;
  Send(1, args);
  for (int i = 0; i < 3; ++i)
  {
    Frame(kStep);
    EXPECT_FALSE(std::isnan(Intensity(light)));
  }
}

TEST_F(BlockLightsTest, WithoutASpriteLightEventsAndEffectsDoNothing)
{
  Handle bare = MakeLight(1, false);
  Send(1, Static(0.2f, 1.0f));
  EXPECT_FALSE(Lights(bare)->m_overrideActive);
  // The event was ignored, so the override is forced on by hand. Its timer still runs down and
  // stops at 0, but without a sprite light the override is never ended.
  Lights(bare)->m_overrideActive = true;
  Lights(bare)->m_overrideTimer = 0.01f;
  Step(0.5f);
  EXPECT_TRUE(Lights(bare)->m_overrideActive);
  EXPECT_EQ(Lights(bare)->m_overrideTimer, 0.0f);
}

TEST_F(BlockLightsTest, TheTesterSendsItsThreeEventsOnce)
{
  // Bit 5 is touched only by the event sent to every group, while bit 0 also gets the two timed
  // patterns.
  Handle all = MakeLight(1 << 5);
  Handle one = MakeLight(1);
  GameObject *object = MakeObject(m_space);
  Handle testerObject = object->m_self;
  object->AddComponent(m_space->CreateComponent(EComponent::Tester));
  m_space->GetObject(testerObject)->Initialize();
  Frame(kStep);
  auto *tester = m_space->GetObject(testerObject)->GetComponent<Tester>(EComponent::Tester);
  EXPECT_EQ(tester->m_eventsSent, 3);
  EXPECT_EQ(tester->m_done, 1.0f);
  // Every group takes the green sweep as its default; bit 1 shows the
  // second red pattern with the first one saved beneath it.
  EXPECT_EQ(Lights(all)->m_defaultSettings.pattern, "jklmnopqrstuvwxyzyxwvutsrqponmlkj");
  EXPECT_FALSE(Lights(all)->m_overrideActive);
  EXPECT_EQ(Lights(one)->m_current.pattern, "nmonqnmomnmomomno");
  ASSERT_EQ(Lights(one)->m_saved.size(), 1u);
  EXPECT_EQ(Lights(one)->m_saved[0].settings.pattern, "zzmzmzzzz");
  EXPECT_EQ(Red(one), 1.0f);
  Frame(kStep);
  EXPECT_EQ(tester->m_eventsSent, 3);
  // The second pattern ends after 1 s; the first resumes for 2.8 - 1.0 s.
  Frame(1.0f);
  EXPECT_EQ(Lights(one)->m_current.pattern, "zzmzmzzzz");
  // The first pattern is charged the second one's set length of 1 s, not the 1.0167 s that the
  // last two frames add up to; the tight tolerance would catch the difference.
  EXPECT_NEAR(Lights(one)->m_overrideTimer, 1.8f, 1e-4f);
}

TEST_F(BlockLightsTest, AFinishedTesterSendsNothing)
{
  Handle one = MakeLight(1);
  GameObject *object = MakeObject(m_space);
  Handle testerObject = object->m_self;
  auto *tester = static_cast<Tester *>(m_space->CreateComponent(EComponent::Tester));
  // m_done is set before the component is attached and initialized, so the tester already counts
  // as finished on its first update.
  tester->m_done = 1.0f;
  m_space->GetObject(testerObject)->AddComponent(tester);
  m_space->GetObject(testerObject)->Initialize();
  Frame(kStep);
  EXPECT_FALSE(Lights(one)->m_overrideActive);
  EXPECT_EQ(m_space->GetObject(testerObject)->GetComponent<Tester>(EComponent::Tester)->m_eventsSent, 0);
}
