/*
 * Runs Level1_Lighting frame by frame and reads what it does to the six point lights it spawns and
 * to the group lights already in the space. Tests define the archetype and any group lights first
 * and call MakeLevel() last, so that everything is in place when the component starts. The
 * timeline behind the frame counts is an intro with stages at 0, 1 and 2 s that ends at 3 s, a
 * five-second ramp of the two centre lights, and then their endless breath. ToggleLevelLights is
 * sent once the intro is over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "components/graphics/PointLight.h"
#include "components/graphics/SpriteLight.h"
#include "components/match/lights/BlockLights.h"
#include "components/match/lights/Level1_Lighting.h"
#include "components/transform/Transform.h"
#include "engine/hooks/Events.h"
#include "components/match/lights/LightsFixture.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

using namespace Framework;

namespace
{
  // At 60 updates a second, frame counts turn into seconds easily: 181 frames is one past the 3 s
  // intro, and 300 more cover the ramp.
  constexpr float kLightingStep = 1.0f / 60.0f;

  // The arena's lighting component on a level object with a sound emitter,
  // two group lights (even and odd bit) and a "SpawnLight" archetype made
  // of a transform and a point light, stepped by the space's per-frame event.
  class Level1LightingTest : public LightsTest
  {
  protected:
    Level1LightingTest() : LightsTest("arena", true) {}

    // The model is built in a space of its own, so it doesn't count among the arena's objects. The
    // archetype's names are set after UpdateFromObject(), so they hold whatever the copy brought
    // along. Without a point light, the spawned objects exist but Light() gives null for them.
    void DefineSpawnLight(bool withPointLight = true)
    {
      GameSpace *scratch = m_engine->CreateSpace("scratch");
      GameObject *model = MakeObject(scratch);
      Handle self = model->m_self;
      if (withPointLight)
        scratch->GetObject(self)->AddComponent(scratch->CreateComponent(EComponent::PointLight));
      scratch->GetObject(self)->m_name = "SpawnLight";
      Archetype &archetype = m_engine->m_factory.CacheArchetype("SpawnLight");
      archetype.UpdateFromObject(*scratch->GetObject(self));
      archetype.m_name = "SpawnLight";
      archetype.m_archetype = "SpawnLight";
    }

    Handle MakeGroupLight(int group)
    {
      GameObject *object = MakeObject(m_space);
      Handle self = object->m_self;
      m_space->GetObject(self)->AddComponent(m_space->CreateComponent(EComponent::SpriteLight));
      auto *lights = static_cast<BlockLights *>(m_space->CreateComponent(EComponent::BlockLights));
      lights->m_group = group;
      // White at 0.8 differs from the 0.1 the intro holds the groups at, both in red and in alpha,
      // so the return to the defaults can be seen.
      lights->m_defaultSettings.fx = BlockLights::FX_STATIC;
      lights->m_defaultSettings.color = LightColor{1.0f, 1.0f, 1.0f, 0.8f};
      m_space->GetObject(self)->AddComponent(lights);
      m_space->GetObject(self)->Initialize();
      return self;
    }

    // Only the lighting component is initialized, after the sound emitter is attached beside it. A
    // failed ASSERT in here leaves this helper, not the calling test.
    void MakeLevel()
    {
      GameObject *object = MakeObject(m_space);
      m_level = object->m_self;
      m_space->GetObject(m_level)->AddComponent(m_space->CreateComponent(EComponent::SoundEmitter));
      GameComponent *lighting = m_space->CreateComponent(EComponent::Level1_Lighting);
      ASSERT_NE(lighting, nullptr);
      m_space->GetObject(m_level)->AddComponent(lighting);
      lighting->Initialize();
    }

    Level1_Lighting *Lighting()
    {
      return m_space->GetObject(m_level)->GetComponent<Level1_Lighting>(EComponent::Level1_Lighting);
    }
    PointLight *Spawn(int index) { return Lighting()->Light(index); }
    // A missing light reads as -1, which no test expects as an intensity, so the comparison fails
    // instead of dereferencing null.
    float SpawnIntensity(int index)
    {
      PointLight *light = Spawn(index);
      return light ? light->m_brightness.a : -1.0f;
    }
    SpriteLight *Group(Handle light)
    {
      return m_space->GetObject(light)->GetComponent<SpriteLight>(EComponent::SpriteLight);
    }
    // This sends only the space's update event and does no end-of-frame work, so a test that
    // destroys an object has to call Cleanup() itself.
    void Frame() { m_space->GetHooks().Call(Events::LogicUpdate, kLightingStep); }
    void Frames(int count)
    {
      for (int i = 0; i < count; ++i)
        Frame();
    }

    Handle m_level = Handle::null;
  };
}

TEST_F(Level1LightingTest, TheIntroSwitchesTheSixLightsOnInThreeStagesWithTheirSounds)
{
  DefineSpawnLight();
  // One even and one odd bit, so that both halves of the groups are watched.
  Handle even = MakeGroupLight(1 << 4), odd = MakeGroupLight(1 << 15);
  MakeLevel();
  Frame();
  // The six lights exist at their places with the colours of their players.
  const Vec3 places[6] = {{-795, -361, 0}, {795, -361, 0}, {795, 361, 0}, {-795, 361, 0}, {-200, 0, 0}, {200, 0, 0}};
  const float rgb[6][3] = {{0.1f, 1.0f, 0.1f}, {1.0f, 0.1f, 0.1f}, {1.0f, 0.1f, 1.0f},
                           {0.1f, 0.1f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
  for (int i = 0; i < 6; ++i)
  {
    ASSERT_NE(Spawn(i), nullptr) << i;
    GameObject *object = m_space->GetObject(Lighting()->m_lightObjects[i]);
    EXPECT_EQ(object->m_archetype, "SpawnLight");
    Vec3 at = object->GetComponent<Transform>(EComponent::Transform)->GetTranslation();
    EXPECT_FLOAT_EQ(at.x, places[i].x) << i;
    EXPECT_FLOAT_EQ(at.y, places[i].y) << i;
    EXPECT_FLOAT_EQ(Spawn(i)->m_brightness.r, rgb[i][0]) << i;
    EXPECT_FLOAT_EQ(Spawn(i)->m_brightness.g, rgb[i][1]) << i;
    EXPECT_FLOAT_EQ(Spawn(i)->m_brightness.b, rgb[i][2]) << i;
  }
  // First frame: lights 1 and 3 on, the rest dark; every group held dark.
  struct Expect
  {
    int frame;
    float intensity[6];
    std::vector<std::string> sounds;
  } stages[] = {
      {1, {200, 0, 200, 0, 0, 0}, {"switch_0", "switch_1"}},
      {59, {200, 0, 200, 0, 0, 0}, {"switch_0", "switch_1"}},
      {61, {200, 200, 200, 200, 0, 0}, {"switch_0", "switch_1", "switch_2", "switch_3"}},
      {121, {200, 200, 200, 200, 200, 200},
       {"switch_0", "switch_1", "switch_2", "switch_3", "switch_on", "switch_4"}},
  };
  // One frame has already run, so the loop runs only the difference to each stage: 0, 58, 2 and 60
  // frames. Frames 59 and 61 lie on either side of the 1 s switch and avoid frame 60, where float
  // rounding would decide.
  int frame = 1;
  for (const Expect &stage : stages)
  {
    Frames(stage.frame - frame);
    frame = stage.frame;
    for (int i = 0; i < 6; ++i)
      EXPECT_FLOAT_EQ(SpawnIntensity(i), stage.intensity[i]) << "frame " << frame << " light " << i + 1;
    // The list grows over the whole intro, so each stage expects the earlier sounds as well, in
    // the order they were played.
    EXPECT_EQ(Lighting()->m_soundsPlayed, stage.sounds) << "frame " << frame;
    EXPECT_FLOAT_EQ(Group(even)->m_brightness.a, 0.1f) << "frame " << frame;
    EXPECT_FLOAT_EQ(Group(odd)->m_brightness.r, 0.1f) << "frame " << frame;
  }
  EXPECT_TRUE(Lighting()->m_introRunning);
  // At 3 s the intro ends and the groups return to their defaults.
  Frames(182 - frame);
  EXPECT_FALSE(Lighting()->m_introRunning);
  EXPECT_FLOAT_EQ(Group(even)->m_brightness.a, 0.8f);
  EXPECT_FLOAT_EQ(Group(odd)->m_brightness.r, 1.0f);
  EXPECT_EQ(Lighting()->m_soundsPlayed.size(), 6u) << "each stage plays its sounds once";
}

TEST_F(Level1LightingTest, TheCentreLightsRampUpAndThenBreatheBetweenSixtyAndNinety)
{
  DefineSpawnLight();
  MakeLevel();
  Frames(181);
  ASSERT_FALSE(Lighting()->m_introRunning);
  // Ramp: 90 x clock / 5 over five seconds; the corner lights keep 200.
  Frames(150);
  // 150 frames are 2.5 s, half the ramp, which gives 45. One frame is worth 0.3, so the tolerance
  // allows the clock to be two frames off.
  EXPECT_NEAR(SpawnIntensity(4), 90.0f * 2.5f / 5.0f, 0.6f);
  EXPECT_FLOAT_EQ(SpawnIntensity(4), SpawnIntensity(5));
  EXPECT_FLOAT_EQ(SpawnIntensity(0), 200.0f);
  Frames(150);
  // The starting values lie outside the possible range, so the first sample replaces both. Twenty
  // seconds hold two full breaths of 8 s.
  float low = 1000.0f, high = -1.0f;
  for (int i = 0; i < 60 * 20; ++i)
  {
    Frame();
    low = std::min(low, SpawnIntensity(4));
    high = std::max(high, SpawnIntensity(4));
  }
  EXPECT_NEAR(high, 90.0f, 0.5f);
  EXPECT_NEAR(low, 60.0f, 0.5f);
}

TEST_F(Level1LightingTest, TheBreathTakesFourSecondsEachWay)
{
  DefineSpawnLight();
  MakeLevel();
  Frames(181 + 300);
  // Sample the breath: find successive extremes.
  std::vector<int> turns;
  float previous = SpawnIntensity(4);
  int direction = 0;
  for (int i = 0; i < 60 * 20; ++i)
  {
    Frame();
    float now = SpawnIntensity(4);
    // Equal neighbouring samples keep the last direction, so a flat spot at an extreme doesn't
    // count as a turn of its own.
    int d = now > previous ? 1 : (now < previous ? -1 : direction);
    if (direction != 0 && d != direction)
      turns.push_back(i);
    direction = d;
    previous = now;
  }
  // Three turns give at least two intervals to measure. The time before the first turn is left
  // out, because sampling may start in the middle of a breath.
  ASSERT_GE(turns.size(), 3u);
  for (size_t i = 1; i < turns.size(); ++i)
    EXPECT_NEAR((turns[i] - turns[i - 1]) * kLightingStep, 4.0f, 0.1f);
}

TEST_F(Level1LightingTest, ToggleSwitchesOnFirstThenOffWithTheLetterPatterns)
{
  DefineSpawnLight();
  Handle even = MakeGroupLight(1 << 2), odd = MakeGroupLight(1 << 17);
  MakeLevel();
  // This is past the end of the intro, so its hold on the groups can't mix with the patterns.
  Frames(200);
  struct Case
  {
    bool on;
    LightColor oddColor, evenColor;
    float seconds;
  } cases[] = {{true, {0.2f, 0.5f, 1.0f, 0.8f}, {1.0f, 0.4f, 0.2f, 0.8f}, 2.0f},
               {false, {0.1f, 0.8f, 0.2f, 0.8f}, {0.1f, 0.2f, 0.8f, 0.8f}, 2.5f},
               {true, {0.2f, 0.5f, 1.0f, 0.8f}, {1.0f, 0.4f, 0.2f, 0.8f}, 2.0f}};
  // The third case repeats the first, to show that the switch goes on alternating and brings the
  // same colours back.
  for (const Case &c : cases)
  {
    m_space->GetHooks().Call(Events::ToggleLevelLights);
    EXPECT_EQ(Lighting()->m_lightsOn, c.on);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(Spawn(i)->m_on, c.on) << i;
    for (Handle light : {even, odd})
    {
      const BlockLights *lights = m_space->GetObject(light)->GetComponent<BlockLights>(EComponent::BlockLights);
      const LightColor expected = light == odd ? c.oddColor : c.evenColor;
      EXPECT_FLOAT_EQ(lights->m_current.color.r, expected.r);
      EXPECT_FLOAT_EQ(lights->m_current.color.g, expected.g);
      EXPECT_FLOAT_EQ(lights->m_current.color.b, expected.b);
      EXPECT_EQ(lights->m_current.fx, BlockLights::FX_PATTERN);
      EXPECT_EQ(lights->m_current.pattern, "jklmnopqrstuvwxyzyxwvutsrqponmlkj");
      EXPECT_EQ(lights->m_current.pattern.size(), 33u);
      EXPECT_FLOAT_EQ(lights->m_current.value1, c.seconds);
      // The same duration in the defaults shows that the event was permanent and not a timed
      // override.
      EXPECT_FLOAT_EQ(lights->m_defaultSettings.value1, c.seconds) << "permanent";
    }
  }
  // The letter pattern then sweeps the intensity from 'j' up to 'z'.
  Frame();
  // The pass of 2 s over 33 letters gives each about 0.06 s, more than three frames, so after one
  // frame the first letter still shows: 9/25 = 0.36.
  EXPECT_NEAR(Group(even)->m_brightness.a, ('j' - 'a') / 25.0f, 1e-5f);
}

TEST_F(Level1LightingTest, MissingLightsNeverFail)
{
  // A "SpawnLight" without a point light, and no group lights.
  DefineSpawnLight(false);
  // Both streams are captured only to keep messages out of the test's output; their text is
  // dropped.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  MakeLevel();
  Frames(200);
  m_space->GetHooks().Call(Events::ToggleLevelLights);
  Frames(400);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  // The intro, its sounds and the toggle run their course even though there is no light for them
  // to change.
  EXPECT_FALSE(Lighting()->m_introRunning);
  EXPECT_TRUE(Lighting()->m_lightsOn);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(Spawn(i), nullptr);
  EXPECT_EQ(Lighting()->m_soundsPlayed.size(), 6u);
}

TEST_F(Level1LightingTest, TheGlowStopsWhenTheFifthLightIsGone)
{
  DefineSpawnLight();
  MakeLevel();
  Frames(181 + 60);
  // One second into the ramp this is about 18. If light 6 were still driven, the next 60 frames
  // would add another 18, far beyond the tolerance of 2.
  const float before = SpawnIntensity(5);
  m_space->GetObject(Lighting()->m_lightObjects[4])->Destroy();
  m_space->Cleanup();  // as at the end of the frame
  Frames(60);
  EXPECT_EQ(Spawn(4), nullptr);
  EXPECT_NEAR(SpawnIntensity(5), before, 2.0f) << "light 6 is no longer driven";
  // The first comparison allows for a last change around the removal; from here on the value must
  // not move at all.
  const float held = SpawnIntensity(5);
  Frames(60);
  EXPECT_FLOAT_EQ(SpawnIntensity(5), held);
}
