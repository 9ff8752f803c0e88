/*
 * Loads the shipped Asteroid level through the engine and checks it at three points: after the
 * first frame, after the intro, and when it is saved while running. Script errors show up as text
 * on standard output, so the tests capture that and search it for error messages. The save test
 * compares files as text, using two small readers that count the stored objects and collect their
 * archetype names.
 */
#include "components/match/round/ChipController.h"
#include "components/match/round/Level1_Logic.h"
#include "components/match/round/RoundController.h"
#include "components/physics/BoxCollider.h"
#include "modules/lua/LuaEngineFixture.h"
#include "modules/lua/interface/LuaInterface.h"
#include "support/FindByName.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace Framework;

namespace
{
  // The shipped arena level, loaded as the game loads it.
  class AsteroidLevel : public LuaEngineTest
  {
  };
}

TEST_F(AsteroidLevel, TheMatchObjectAndWalkablePlatformsLoad)
{
  m_engine->ChangeLevel("Asteroid");
  // Capture starts before the first frame, after which the space is looked up, so messages from
  // that frame land in the log that is searched at the end.
  testing::internal::CaptureStdout();
  Frame();
  std::string log = testing::internal::GetCapturedStdout();
  GameSpace *space = m_engine->GetSpace("Asteroid");
  ASSERT_NE(space, nullptr) << log;
  GameObject *match = TestSupport::FindByName(space, "LevelLogic");
  ASSERT_NE(match, nullptr);
  auto *logic = match->GetComponent<Level1_Logic>(EComponent::Level1_Logic);
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(logic->numOfPlayers, 4);
  EXPECT_FLOAT_EQ(logic->roundTimer, 93.0f);
  EXPECT_NE(match->GetComponent<RoundController>(EComponent::RoundController), nullptr);
  EXPECT_NE(match->GetComponent<ChipController>(EComponent::ChipController), nullptr);
  EXPECT_TRUE(match->HasComponentOfType(EComponent::SoundEmitter));
  EXPECT_TRUE(match->HasComponentOfType(EComponent::GamePad));
  for (const char *name : {"Floor", "Ceiling", "LeftWall", "RightWall", "UpperLedge", "LowerLedge"})
  {
    GameObject *platform = TestSupport::FindByName(space, name);
    ASSERT_NE(platform, nullptr) << name;
    auto *box = platform->GetComponent<BoxCollider>(EComponent::BoxCollider);
    ASSERT_NE(box, nullptr) << name;
    EXPECT_TRUE(box->m_snap) << name;
  }
  EXPECT_EQ(log.find("Argument type error"), std::string::npos) << log;
}

TEST_F(AsteroidLevel, TheIntroRunsAndTheHudDrawsWithoutScriptErrors)
{
  m_engine->ChangeLevel("Asteroid");
  testing::internal::CaptureStdout();
  Frame();
  // A handle outlives the many frames below, where a pointer to the object might not, so the
  // object is looked up again after the loop.
  Handle matchHandle = TestSupport::FindByName(m_engine->GetSpace("Asteroid"), "LevelLogic")->m_self;
  // The count is tied to the length of the intro: after these frames the round must be in its
  // start state, so a change to that timing may need a new number here.
  for (int i = 0; i < 560; ++i)
  {
    Frame();
    // The HUD is drawn by a direct call each frame, so an error in its script reaches the captured
    // output too.
    LuaInterface::CallFunction(L, "gui.Draw");
  }
  std::string log = testing::internal::GetCapturedStdout();
  GameObject *match = m_engine->GetSpace("Asteroid")->GetObject(matchHandle);
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->GetComponent<RoundController>(EComponent::RoundController)->m_state,
            RoundController::STATE_ROUND_START);
  EXPECT_EQ(log.find("Lua error"), std::string::npos) << log;
  EXPECT_EQ(log.find("Argument type error"), std::string::npos) << log;
}

namespace
{
  // How many objects a space file holds: its top-level "GameObject" blocks and archetype references.
  std::size_t StoredObjectCount(const std::string &path)
  {
    // A file that can't be opened gives no lines and so a count of 0.
    std::ifstream in(path, std::ios::binary);
    std::size_t count = 0;
    std::string line;
    while (std::getline(in, line))
    {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
      // Indentation is not stripped, so an indented "GameObject" nested in another block is not
      // counted. The rfind from position 0 is a test for the prefix.
      if (line == "GameObject" || line.rfind("ach_", 0) == 0)
        ++count;
    }
    return count;
  }

  // The archetype each object of the file names ("archetype" rows and references).
  std::set<std::string> StoredArchetypes(const std::string &path)
  {
    std::ifstream in(path, std::ios::binary);
    std::set<std::string> names;
    std::string line;
    const std::string row = "archetype std::string \"";
    while (std::getline(in, line))
    {
      std::size_t at = line.find(row);
      if (at != std::string::npos)
      {
        // With two spaces before the row, at is 2 and the row text is 23 long, so the name starts
        // at 25. For "SpawnLight" the closing quote is at 35, and 35 - 2 - 23 gives its 10
        // characters.
        std::size_t end = line.find('"', at + row.size());
        names.insert(line.substr(at + row.size(), end - at - row.size()));
      }
      // Here leading spaces are skipped, so references are found at any depth: "  ach_SpawnLight"
      // yields "SpawnLight".
      std::size_t start = line.find_first_not_of(' ');
      if (start != std::string::npos && line.compare(start, 4, "ach_") == 0)
      {
        std::string name = line.substr(start + 4);
        while (!name.empty() && (name.back() == '\r' || name.back() == ' '))
          name.pop_back();
        names.insert(name);
      }
    }
    return names;
  }
}

// What the match makes while it runs (the six spawn lights, the slot machine,
// the players, texts) is made again at every start: a save of the running
// level writes only the objects of its file, and no shipped space holds one.
TEST_F(AsteroidLevel, ASaveOfTheRunningLevelWritesOnlyWhatItsFileHolds)
{
  const std::string shipped = "content/data/spaces/Asteroid.space";
  m_engine->ChangeLevel("Asteroid");
  testing::internal::CaptureStdout();
  // The match needs time to make its own objects; the checks on spawned and made below fail if it
  // has not.
  for (int i = 0; i < 600; ++i)
    Frame();
  GameSpace *space = m_engine->GetSpace("Asteroid");
  ASSERT_NE(space, nullptr);
  std::set<std::string> spawned;
  int made = 0;
  ObjectPool &pool = space->GetObjectPool();
  for (std::uint32_t i = 0; i < pool.Count(); ++i)
  {
    auto *object = static_cast<GameObject *>(pool.Get(i));
    if (object->m_spawned)
    {
      ++made;
      // Names go into a set, so six lights leave one entry, while made counts each object. An
      // object without an archetype adds an empty name, which the last loop skips.
      spawned.insert(object->m_archetype);
    }
  }
  EXPECT_EQ(spawned.count("SpawnLight"), 1u);
  EXPECT_GE(made, 6);

  // The process id in the name keeps test runs at the same time from writing over each other's
  // file.
  const std::string saved =
      (std::filesystem::temp_directory_path() / ("quorvik_asteroid_" + std::to_string(::getpid()) + ".space"))
          .string();
  ASSERT_TRUE(m_engine->m_factory.SaveSpaceFile(space, saved));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(StoredObjectCount(saved), StoredObjectCount(shipped));
  // Two unreadable files would both count 0 and pass as equal, so the shipped file must hold
  // something.
  EXPECT_GT(StoredObjectCount(shipped), 0u);
  EXPECT_EQ(StoredArchetypes(saved).count("SpawnLight"), 0u);
  // The checks above are EXPECTs, so the temporary file is removed even when one of them fails.
  std::filesystem::remove(saved);

  for (const auto &entry : std::filesystem::directory_iterator("content/data/spaces"))
  {
    if (entry.path().extension() != ".space")
      continue;
    // The comparison covers the archetypes this run spawned, against each shipped space and not
    // just this level's.
    std::set<std::string> stored = StoredArchetypes(entry.path().string());
    for (const std::string &name : spawned)
    {
      if (!name.empty())
      {
        EXPECT_EQ(stored.count(name), 0u) << entry.path() << " holds a \"" << name << "\" the game makes itself";
      }
    }
  }
}
