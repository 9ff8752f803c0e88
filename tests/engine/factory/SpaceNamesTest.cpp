// Space names on the way to files: every writer of a space refuses a name
// that is no safe file name, scripts cannot make such a space, a file that
// stores one is named after itself, and a taken name costs a few lookups.
#include "engine/core/ContentEngineFixture.h"

#include "engine/debug/LogQuote.h"
#include "engine/factory/Factory.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace Framework
{
  class SpaceNames : public ContentEngineTest
  {
  protected:
    std::string Read(const std::string &path) { return Testing::TempContent::Read(path); }
  };

  // The names of spaces that a level, a script or the editor could give and
  // that no file of the spaces folder can hold.
  const std::string s_unsafe[] = {"../../../escaped", "a/b", "a\\b", "", "x ", "a\nb", std::string(300, 'n')};

  TEST_F(SpaceNames, ALoadedSpaceWhoseNameCannotBeAFileIsNamedAfterItsFile)
  {
    std::ofstream("content/data/levels/Evil.level", std::ios::binary) << "EvilSpace\r\n";
    std::ofstream("content/data/spaces/EvilSpace.space", std::ios::binary) << "../../../escaped\r\n";
    std::string log = Logged([this] { m_engine->m_factory.LoadLevel("Evil"); });
    ASSERT_EQ(m_engine->GetSpaces().size(), 1u) << log;
    EXPECT_EQ(m_engine->GetSpaces()[0]->GetName(), "EvilSpace");
    EXPECT_EQ(Count(log, "\"../../../escaped\""), 1u) << log;

    log = Logged([this] { EXPECT_TRUE(m_engine->m_factory.SaveLevel("content/data/levels/Evil")); });
    EXPECT_FALSE(std::filesystem::exists("escaped.space"));
    EXPECT_EQ(Read("content/data/levels/Evil.level"), "EvilSpace\r\n");
    EXPECT_EQ(Read("content/data/spaces/EvilSpace.space").rfind("EvilSpace", 0), 0u);
  }

  // A space of such a name (only the engine's own code can make one) is
  // neither saved nor listed; the others are, and the save says it failed.
  TEST_F(SpaceNames, EveryWriterRefusesANameThatIsNoSafeFileName)
  {
    m_engine->CreateSpace("Kept");
    for (const std::string &name : s_unsafe)
    {
      GameSpace *space = m_engine->CreateSpace(name.c_str());
      const std::string quoted = LogQuote(name);
      std::string log = Logged([&] { EXPECT_FALSE(m_engine->m_factory.SaveLevel("content/data/levels/Saved")); });
      EXPECT_EQ(Read("content/data/levels/Saved.level"), "Kept\r\n") << quoted;
      EXPECT_EQ(Count(log, "Space " + quoted + " is not saved"), 1u) << quoted << "\n" << log;

      log = Logged([&] {
        EXPECT_FALSE(m_engine->m_factory.SaveSpace(space, name));
        EXPECT_FALSE(m_engine->m_factory.SaveSnapshot(space, "cache/spaces/snapshot.level"));
      });
      EXPECT_EQ(Count(log, "Space " + quoted + " is not saved"), 2u) << quoted << "\n" << log;
      m_engine->RemoveSpace(space);
    }
    EXPECT_FALSE(std::filesystem::exists("escaped.space"));
    EXPECT_FALSE(std::filesystem::exists("cache/spaces/snapshot.level"));
    std::set<std::string> spaces;
    for (const auto &entry : std::filesystem::directory_iterator("content/data/spaces"))
      spaces.insert(entry.path().filename().string());
    EXPECT_EQ(spaces, std::set<std::string>{"Kept.space"});
  }

  TEST_F(SpaceNames, ScriptsCannotMakeASpaceWhoseNameIsNoSafeFileName)
  {
    for (const std::string &name : s_unsafe)
    {
      lua_pushlstring(L, name.data(), name.size());
      lua_setglobal(L, "spaceName");
      std::string log = Run("made = engine.CreateSpace(spaceName)");
      EXPECT_EQ(Eval("made"), "nil") << LogQuote(name);
      EXPECT_TRUE(m_engine->GetSpaces().empty()) << LogQuote(name);
      EXPECT_EQ(Count(log, "the name " + LogQuote(name) + " can't be used as a file name"), 1u) << log;
    }
  }

  // Each creation tries a few names whatever came before; the names stay
  // distinct, short and safe, the first two as they always were.
  TEST_F(SpaceNames, ATakenNameCostsTheSameWhateverCameBefore)
  {
    const std::string bases[] = {"X", std::string(250, 'L')};
    for (const std::string &base : bases)
    {
      const int count = 1000;
      std::set<std::string> names;
      for (int i = 0; i < count; ++i)
      {
        const std::uint64_t tries = m_engine->m_freeNameTries;
        lua_pushstring(L, base.c_str());
        lua_setglobal(L, "spaceName");
        Run("engine.CreateSpace(spaceName)");
        EXPECT_LE(m_engine->m_freeNameTries - tries, 4u) << i;
      }
      for (GameSpace *space : m_engine->GetSpaces())
      {
        const std::string &name = space->GetName();
        names.insert(name);
        EXPECT_TRUE(IsSafeSpaceFileName(name)) << name;
        EXPECT_LE(name.size(), Factory::s_spaceNameLimit);
      }
      EXPECT_EQ(names.size(), static_cast<std::size_t>(count));
      if (base == "X")
      {
        for (const char *name : {"X", "X[nametaken]", "X[nametaken][nametaken]", "X[nametaken][nametaken]2",
                                 "X[nametaken][nametaken]998"})
          EXPECT_EQ(names.count(name), 1u) << name;
      }
      Run("engine.Wipe()");
      Frame();
      ASSERT_TRUE(m_engine->GetSpaces().empty());
    }
  }
}
