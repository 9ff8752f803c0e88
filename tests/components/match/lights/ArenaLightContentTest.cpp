/*
 * Loads shipped levels by name through the engine and checks the lights that end up in the level's
 * space. Each test changes level and runs a frame before it reads the space. Groups() then turns
 * the live objects into a table of x positions per group bit, and ExpectSides() compares that
 * table with the left-to-right layout. Standard output is captured around the load, so an argument
 * type error printed there fails the test even when the lights look right.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "components/graphics/PointLight.h"
#include "components/graphics/SpriteLight.h"
#include "components/match/lights/BlockLights.h"
#include "components/match/lights/Level1_Lighting.h"
#include "components/match/lights/LightPatternController.h"
#include "components/transform/Transform.h"
#include "components/match/lights/LightsFixture.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

using namespace Framework;

namespace
{
  // The shipped levels as the game loads them, with the light components'
  // creators the graphics system would add.
  class ArenaLightContent : public LightsTest
  {
  protected:
    ArenaLightContent() : LightsTest(nullptr, true) {}

    // The result holds raw pointers from the space's pool, so it is gathered afresh for each pass
    // and not kept across frames. Pool entries that are no longer alive are left out.
    std::vector<GameObject *> Alive(GameSpace *space)
    {
      std::vector<GameObject *> objects;
      ObjectPool &pool = space->GetObjectPool();
      for (std::uint32_t i = 0; i < pool.Count(); ++i)
      {
        auto *object = static_cast<GameObject *>(pool.Get(i));
        if (object->m_alive)
          objects.push_back(object);
      }
      return objects;
    }

    // For each group bit, the x positions of the lights that answer to it.
    std::map<int, std::vector<float>> Groups(GameSpace *space)
    {
      std::map<int, std::vector<float>> groups;
      for (GameObject *object : Alive(space))
      {
        auto *lights = object->GetComponent<BlockLights>(EComponent::BlockLights);
        if (!lights)
          continue;
        EXPECT_NE(object->GetComponent<SpriteLight>(EComponent::SpriteLight), nullptr) << object->m_name;
        const float x = object->GetComponent<Transform>(EComponent::Transform)->GetTranslation().x;
        // m_group is a bit mask, so one light can land in several groups: a value of 5 files its x
        // under bits 0 and 2, and a value of 0 files it nowhere. The cast to unsigned lets bit 31
        // be tested like the others.
        for (int bit = 0; bit < 32; ++bit)
          if (static_cast<unsigned>(lights->m_group) & (1u << bit))
            groups[bit].push_back(x);
      }
      return groups;
    }

    // A count of 1 only says that the map has the key, so a group may hold many lights. Bits 5 to
    // 13 have to exist but may lie anywhere.
    void ExpectSides(const std::map<int, std::vector<float>> &groups, const char *level)
    {
      // Bits 0..18 from left to right: the grinder warning's sides are 0-4 and 14-18.
      for (int bit = 0; bit < 19; ++bit)
        EXPECT_EQ(groups.count(bit), 1u) << level << " group " << bit;
      for (const auto &[bit, xs] : groups)
        for (float x : xs)
        {
          if (bit <= 4)
          {
            EXPECT_LT(x, -450.0f) << level << " group " << bit;
          }
          else if (bit >= 14 && bit <= 18)
          {
            EXPECT_GT(x, 450.0f) << level << " group " << bit;
          }
        }
    }
  };
}

TEST_F(ArenaLightContent, TheArenaHasItsLightGroupsAndItsSequenceRuns)
{
  testing::internal::CaptureStdout();
  m_engine->ChangeLevel("Asteroid");
  Frame();
  GameSpace *space = m_engine->GetSpace("Asteroid");
  ASSERT_NE(space, nullptr);
  ExpectSides(Groups(space), "Asteroid");
  GameObject *match = nullptr;
  for (GameObject *object : Alive(space))
    if (object->m_name == "LevelLogic")
      match = object;
  ASSERT_NE(match, nullptr);
  ASSERT_NE(match->GetComponent<LightPatternController>(EComponent::LightPatternController), nullptr);
  ASSERT_NE(match->GetComponent<Level1_Lighting>(EComponent::Level1_Lighting), nullptr);
  // The handle outlives the frames below, and the component is looked up through it again instead
  // of reusing the pointer found before them.
  Handle matchHandle = match->m_self;
  for (int i = 0; i < 10; ++i)
    Frame();
  auto *lighting = space->GetObject(matchHandle)->GetComponent<Level1_Lighting>(EComponent::Level1_Lighting);
  // The six spawn lights are made from the shipped archetype, with point lights.
  for (int i = 0; i < Level1_Lighting::LIGHT_COUNT; ++i)
  {
    // This has to stop the test on failure, because the next checks dereference the light.
    ASSERT_NE(lighting->Light(i), nullptr) << i;
    EXPECT_EQ(space->GetObject(lighting->m_lightObjects[i])->m_archetype, "SpawnLight");
    EXPECT_EQ(lighting->Light(i)->m_layer, 1u) << "the spawn lights light the robots' layer";
  }
  EXPECT_FLOAT_EQ(lighting->Light(0)->m_brightness.a, 200.0f);
  // Every group is held dark while the spawn lights come on.
  int dark = 0;
  // Sprite lights without a light group are passed over, since the intro's hold reaches lights
  // through their groups.
  for (GameObject *object : Alive(space))
    if (auto *light = object->GetComponent<SpriteLight>(EComponent::SpriteLight))
      if (object->GetComponent<BlockLights>(EComponent::BlockLights))
      {
        EXPECT_FLOAT_EQ(light->m_brightness.a, 0.1f) << object->m_name;
        ++dark;
      }
  EXPECT_GE(dark, 19);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log.find("Argument type error"), std::string::npos) << log;
}

TEST_F(ArenaLightContent, TheLobbyAndTheTestArenaHaveLightGroups)
{
  for (const char *level : {"Lobby", "TestArena"})
  {
    testing::internal::CaptureStdout();
    m_engine->ChangeLevel(level);
    Frame();
    // The capture ends before the first ASSERT, so leaving the test early can't leave the output
    // captured for later tests.
    std::string log = testing::internal::GetCapturedStdout();
    GameSpace *space = m_engine->GetSpace(level);
    ASSERT_NE(space, nullptr) << level << log;
    ExpectSides(Groups(space), level);
    // Every lit layer that draws sprites has light of its own.
    std::map<unsigned, int> lightsPerLayer;
    for (GameObject *object : Alive(space))
      if (auto *light = object->GetComponent<SpriteLight>(EComponent::SpriteLight))
        if (!light->m_emissive)
          ++lightsPerLayer[light->m_layer];
    // Indexing a layer that had no light yields 0, so a missing layer fails the check like one
    // with too few lights.
    EXPECT_GE(lightsPerLayer[0], 19) << level;
    EXPECT_GE(lightsPerLayer[1], 19) << level;
    EXPECT_EQ(log.find("Argument type error"), std::string::npos) << log;
  }
}
