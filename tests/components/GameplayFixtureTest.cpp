/*
 * Checks the fixture against a running engine. The first test sends pad and key input through
 * whole frames, then reads and changes a component by reflection and passes values through Lua.
 * The second builds an archetype from text, counts its objects and clears the log. The last uses
 * HeadlessEngine directly, without the fixture, because it has to look at the disk after the
 * engine is destroyed.
 */
#include "components/GameplayFixture.h"

#include "components/input/GamePad.h"
#include "components/transform/Transform.h"
#include "systems/input/InputManager.h"
#include "systems/metrics/MetricController.h"

#include <filesystem>

using namespace Framework;
using namespace Framework::Testing;

namespace
{
  constexpr unsigned VK_W = 0x57;

  class GameplayFixtureTest : public GameplayTest
  {
  };
}

// The fixture's own promises: frames at the fixed step, virtual pads and
// keys through the input layer, members read by name and through Lua.
TEST_F(GameplayFixtureTest, PadsKeysFieldsAndLuaReachTheGame)
{
  Handle object = MakeObject({EComponent::GamePad}, Vec3(10, 20, 0));
  ASSERT_NE(Object(object), nullptr);
  EXPECT_FLOAT_EQ(Position(object).x, 10.0f);

  AttachPad(1);
  // The values are buttons, left thumb, right thumb, then triggers. 20000 of 32767 is about 0.61,
  // hence the check for more than 0.5, and 255 is a fully pulled trigger.
  SetPad(1, {0x1000, 0, 0, 20000, 0, 0, 255});
  KeyDown(VK_W);
  Step();
  EXPECT_TRUE(Input()->m_pads[1].ButtonPressed(0));
  EXPECT_GT(Input()->m_pads[1].RightStick().x, 0.5f);
  EXPECT_FLOAT_EQ(Input()->m_pads[1].RightTrigger(), 1.0f);
  EXPECT_TRUE(Keyboard::IsPressed(VK_W));
  Step();
  // The button is still held, but a press is reported only in the frame it begins.
  EXPECT_FALSE(Input()->m_pads[1].ButtonPressed(0));
  EXPECT_TRUE(Keyboard::IsDown(VK_W));
  TapKey(0x41);
  Step();
  EXPECT_TRUE(Keyboard::IsPressed(0x41));
  Step();
  // The first Step sent the key-up after its Update, so the release shows in this second frame.
  EXPECT_TRUE(Keyboard::IsReleased(0x41));

  auto *pad = Component<GamePad>(object, EComponent::GamePad);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(Field<int>(pad, "GamepadIndex"), 0);
  SetField<int>(pad, "GamepadIndex", 1);
  // No Step is needed: pad 1 still holds the button, and the component looks at the pad its index
  // names when asked.
  EXPECT_TRUE(pad->ButtonDown(0));

  SetHandle("probe", object);
  EXPECT_EQ(Eval("probe"), std::to_string(static_cast<std::int32_t>(object)));
  Run("fixtureValue = 6 * 7");
  EXPECT_EQ(Number("fixtureValue"), 42.0);
}

TEST_F(GameplayFixtureTest, ArchetypesFromTextAndTheLog)
{
  DefineArchetype("FixtureThing", "GameObject\n{\n  name std::string \"Thing\"\n  archetype std::string \"FixtureThing\"\n"
                                  "  Transform\n  {\n    Translation Vec3\n    {\n      x_ float 1.0\n      y_ float 2.0\n"
                                  "      z_ float 0.0\n    }\n    Rotation float 0.0\n    Scale Vec3\n    {\n"
                                  "      x_ float 1.0\n      y_ float 1.0\n      z_ float 0.0\n    }\n  }\n}\n");
  Handle a = Spawn("FixtureThing", Vec3(5, 6, 0));
  Handle b = Spawn("FixtureThing", Vec3(7, 8, 0));
  EXPECT_EQ(CountOf("FixtureThing"), 2);
  // The text stores y as 2, so 8 shows that Spawn's position wins.
  EXPECT_FLOAT_EQ(Position(b).y, 8.0f);
  Object(a)->Destroy();
  Step();
  EXPECT_EQ(CountOf("FixtureThing"), 1);

  Trace(TRACE_INFO, "fixture line %d", 1);
  EXPECT_EQ(LogCount("fixture line 1"), 1);
  ClearLog();
  EXPECT_EQ(LogCount("fixture line 1"), 0);
  StepSeconds(0.5f);
}

// The headless engine makes the program's own systems, statistics and debug
// display included, and its statistics file goes to a folder of its own,
// gone with it, never into the folder the tests run in (the source tree).
TEST(HeadlessEngine, RunsTheProgramsSystemsAndKeepsItsStatisticsAway)
{
  namespace fs = std::filesystem;
  // Declared outside the block so the path can still be checked once the engine is gone.
  fs::path statistics;
  {
    TestSupport::HeadlessEngine headless(TestSupport::HeadlessOptions::Silent());
    EXPECT_NE(headless.m_engine->FindSystem("VantorDebug"), nullptr);
    ASSERT_NE(headless.m_metrics, nullptr);
    EXPECT_EQ(headless.m_engine->FindSystem("VantorMetrics"), headless.m_metrics);
    EXPECT_EQ(headless.m_audio, nullptr) << "a silent engine makes no sound system";
    const fs::path root = headless.m_metrics->m_root;
    ASSERT_FALSE(root.empty()) << "the statistics would go to the working folder";
    const fs::path source = fs::weakly_canonical(QUORVIK_SOURCE_DIR);
    const fs::path where = fs::weakly_canonical(root);
    // rfind with position 0 gives 0 only when the path starts with the source folder. Both paths
    // are made canonical first, so links or dots cannot hide a match.
    EXPECT_NE(where.string().rfind(source.string(), 0), 0u) << where;
    headless.Initialize();
    headless.m_engine->Update();
    ASSERT_TRUE(headless.m_metrics->WriteFile());
    for (const fs::directory_entry &entry : fs::directory_iterator(root / "metrics"))
      statistics = entry.path();
  }
  // Checked first, because the next line would also pass if no file had ever been found.
  EXPECT_FALSE(statistics.empty());
  EXPECT_FALSE(fs::exists(statistics)) << statistics;
}
