/*
 * Checks that a side warning turns the right group lights red and that they return to white
 * afterwards. The fixture makes 19 lights, each listening to its own group bit, and gives them
 * white as the lasting state. Warnings then arrive as a temporary override, sent directly or by
 * the big grinder event. The tests advance the lights by hand, so the override's time is under
 * their control.
 */
#include "components/combat/CombatKit.h"

#include "components/combat/events/ArenaLights.h"
#include "components/combat/events/LevelEvent.h"
#include "components/graphics/SpriteLight.h"
#include "components/match/lights/BlockLights.h"

#include <vector>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  // The arena's group lights, one per group bit 0..18 as the arena places
  // them from left to right, each shown white until a warning reaches it.
  class ArenaLightsTest : public DrawnCombatTest
  {
  protected:
    void SetUp() override
    {
      DrawnCombatTest::SetUp();
      // The grinder event creates this archetype when it starts.
      Define("KillBoxBig", {Block("GiantKillBox")});
      m_level = MakeObject({EComponent::Transform});
      for (int bit = 0; bit < 19; ++bit)
      {
        Handle light = MakeObject({EComponent::Transform, EComponent::SpriteLight, EComponent::BlockLights});
        Lights(light)->m_group = 1 << bit;
        m_lights.push_back(light);
      }
      LightingEventArgs white;
      // Permanent settings become the defaults that a light falls back to when an override ends.
      // The full mask reaches all the groups.
      white.permanent = true;
      white.settings.fx = BlockLights::FX_STATIC;
      white.settings.color = LightColor{1.0f, 1.0f, 1.0f, 0.8f};
      Space()->GetHooks().Call(Events::LightingEvent, 0xffffffffu, white);
    }
    BlockLights *Lights(Handle light) { return Component<BlockLights>(light, EComponent::BlockLights); }
    // True while the light runs a temporary red pattern. Green tells it from the white default,
    // whose red is also 1.
    bool Warned(int bit)
    {
      BlockLights *lights = Lights(m_lights[static_cast<size_t>(bit)]);
      return lights->m_overrideActive && lights->m_current.fx == BlockLights::FX_PATTERN &&
             lights->m_current.color.r == 1.0f && lights->m_current.color.g == 0.0f;
    }
    GameComponent *Level() { return Object(m_level)->GetComponentOfType(EComponent::Transform); }
    // The lights' own frame, without drawing a frame of the renderer.
    void RunLights(float seconds)
    {
      for (Handle light : m_lights)
        Lights(light)->LogicUpdate(seconds);
    }

    Handle m_level;
    std::vector<Handle> m_lights;
  };
}

TEST_F(ArenaLightsTest, TheWarningLightsOneSideRedForTwoAndAHalfSeconds)
{
  // Mask 31 has bits 0 to 4 set, the leftmost five lights; 0x7c000 has bits 14 to 18, the
  // rightmost five.
  struct Case
  {
    unsigned mask;
    int first, last;
  } cases[] = {{31u, 0, 4}, {0x7c000u, 14, 18}};
  for (const Case &c : cases)
  {
    ArenaLights::WarnSide(Space(), c.mask);
    for (int bit = 0; bit < 19; ++bit)
      EXPECT_EQ(Warned(bit), bit >= c.first && bit <= c.last) << std::hex << c.mask << std::dec << " bit " << bit;
    BlockLights *lights = Lights(m_lights[static_cast<size_t>(c.first)]);
    // No light has been updated since the warning, so the timer still holds its full length.
    EXPECT_FLOAT_EQ(lights->m_overrideTimer, 2.5f);
    EXPECT_FLOAT_EQ(lights->m_current.value1, 2.0f);
    EXPECT_FLOAT_EQ(lights->m_current.color.a, 0.8f);
    EXPECT_EQ(lights->m_current.pattern, "zzzmmzzzmmzzzzmmzzzzmmzzzmmmzzzmmmzzzmzzzzmmm");
    // The letters play on the light: 'z' at full, 'm' at 0.48.
    RunLights(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Component<SpriteLight>(m_lights[static_cast<size_t>(c.first)], EComponent::SpriteLight)
                        ->m_brightness.a,
                    1.0f);
    // Together with the frame above this passes 2.5 s, so the override ends and the next case
    // starts with no light warned.
    RunLights(2.6f);
    for (int bit = 0; bit < 19; ++bit)
      EXPECT_FALSE(Warned(bit)) << "bit " << bit << " back to its defaults";
    EXPECT_FLOAT_EQ(Lights(m_lights[static_cast<size_t>(c.first)])->m_current.color.g, 1.0f);
  }
  // No space: nothing is sent and nothing fails.
  ArenaLights::WarnSide(nullptr, 31u);
}

TEST_F(ArenaLightsTest, TheBigGrinderWarnsTheSideItsBoxComesFrom)
{
  // The side can differ between runs, so the test reads it from the event and repeats to give both
  // sides a chance.
  for (int run = 0; run < 6; ++run)
  {
    LEGrinderBig grinder;
    grinder.Start(Level());
    // Stops at the update that sends the warning, before the lights have aged.
    while (!grinder.m_warned)
      grinder.Update(0.1f);
    const bool fromLeft = grinder.m_warningSide;
    for (int bit = 0; bit < 19; ++bit)
    {
      // Left means bits 0 to 4 and right means 14 to 18; the middle lights must stay white either
      // way.
      const bool expected = fromLeft ? bit <= 4 : bit >= 14;
      EXPECT_EQ(Warned(bit), expected) << (fromLeft ? "left" : "right") << " bit " << bit;
    }
    // Outlasts the 2.5 s override, so red left from this run cannot be counted in the next.
    RunLights(2.6f);
  }
}
