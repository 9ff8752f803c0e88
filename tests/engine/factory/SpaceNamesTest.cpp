// Space names on the way to files: every writer of a space refuses a name
// that is no safe file name, scripts cannot make such a space, a file that
// stores one is named after itself, a level cannot name a file outside the
// spaces folder, every name that is accepted can be saved again and again,
// and a taken name costs a few lookups.
#include "engine/core/ContentEngineFixture.h"

#include "engine/debug/LogQuote.h"
#include "engine/factory/Factory.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Framework
{
  class SpaceNames : public ContentEngineTest
  {
  protected:
    std::string Read(const std::string &path) { return Testing::TempContent::Read(path); }

    // The whole refusal, with the rule the name breaks: every route gives it.
    static std::string Refusal(const std::string &name) { return ContentNameRefusal(name); }
  };

  // The names of spaces that a level, a script or the editor could give and
  // that no file of the spaces folder can hold.
  const std::string s_unsafe[] = {"../../../escaped", "a/b", "a\\b", "", "x ", "a\nb", "a\x1b[2Jb", "..", ".",
                                  std::string(CONTENT_NAME_LIMIT + 1, 'n'), std::string(300, 'n')};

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
      EXPECT_EQ(Count(log, "The space is not saved nor listed in the level: " + Refusal(name)), 1u)
        << quoted << "\n" << log;

      log = Logged([&] {
        EXPECT_FALSE(m_engine->m_factory.SaveSpace(space, name));
        EXPECT_FALSE(m_engine->m_factory.SaveSnapshot(space));
        EXPECT_FALSE(m_engine->m_factory.SaveSpaceFile(space, "content/data/spaces/Chosen.space"));
      });
      EXPECT_EQ(Count(log, Refusal(name)), 3u) << quoted << "\n" << log;
      m_engine->RemoveSpace(space);
    }
    EXPECT_FALSE(std::filesystem::exists("escaped.space"));
    EXPECT_FALSE(std::filesystem::exists("cache"));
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
      EXPECT_EQ(Count(log, "engine.CreateSpace: no space is made: " + Refusal(name)), 1u) << log;
    }
  }

  // Each creation tries a few names whatever came before; the names stay
  // distinct, short and safe, the first two as they always were.
  TEST_F(SpaceNames, ATakenNameCostsTheSameWhateverCameBefore)
  {
    const std::string bases[] = {"X", std::string(CONTENT_NAME_LIMIT - 2, 'L')};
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
        EXPECT_TRUE(IsContentName(name)) << name;
        EXPECT_LE(name.size(), CONTENT_NAME_LIMIT);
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

  // A level's line is a space's name, not a path: one that leads out of the
  // spaces folder reads nothing there, whichever route loads the level.
  TEST_F(SpaceNames, ALevelLineThatLeadsOutOfTheSpacesFolderReadsNothing)
  {
    const std::string escaping = "../../../outside/Escaped";
    std::filesystem::create_directories("outside");
    std::ofstream("outside/Escaped.space", std::ios::binary) << "Escaped\r\n";
    std::ofstream("content/data/spaces/Kept.space", std::ios::binary) << "Kept\r\n";
    std::ofstream("content/data/levels/Evil.level", std::ios::binary) << escaping << "\r\nKept\r\n";
    const std::pair<const char *, std::function<void()>> routes[] = {
      {"LoadLevel", [this] { m_engine->m_factory.LoadLevel("Evil"); }},
      {"LoadLevelFile", [this] { m_engine->m_factory.LoadLevelFile("content/data/levels/Evil.level"); }},
      {"engine.ChangeLevel", [this] {
         EXPECT_EQ(luaL_dostring(L, "engine.ChangeLevel('Evil')"), LUA_OK);
         Frame();
       }},
      {"LoadSpace", [this, &escaping] {
         EXPECT_EQ(m_engine->m_factory.LoadSpace(escaping.c_str()), nullptr);
         m_engine->m_factory.LoadSpace("Kept");
       }},
    };
    for (const auto &[route, load] : routes)
    {
      std::string log = Logged(load);
      EXPECT_EQ(SpaceNamesNow(), std::set<std::string>{"Kept"}) << route << "\n" << log;
      EXPECT_EQ(Count(log, Refusal(escaping)), 1u) << route << "\n" << log;
      WipeSpaces();
    }
  }

  // The names a designer could give that are too long for a save's
  // temporary and backup are refused wherever a space gets its name.
  TEST_F(SpaceNames, NamesTooLongForTheBackupAreRefusedWhereASpaceIsNamed)
  {
    for (std::size_t length : {CONTENT_NAME_LIMIT + 1, std::size_t{228}, std::size_t{245}, std::size_t{246},
                               std::size_t{255}})
    {
      const std::string name(length, 'n');
      SCOPED_TRACE(length);

      lua_pushlstring(L, name.data(), name.size());
      lua_setglobal(L, "spaceName");
      std::string log = Run("made = engine.CreateSpace(spaceName)");
      EXPECT_EQ(Eval("made"), "nil");
      EXPECT_EQ(Count(log, Refusal(name)), 1u) << log;
      EXPECT_TRUE(m_engine->GetSpaces().empty());

      GameSpace *alpha = m_engine->CreateSpace("Alpha");
      log = Logged([&] { EXPECT_FALSE(m_engine->RenameSpace(alpha, name)); });
      EXPECT_EQ(alpha->GetName(), "Alpha");
      EXPECT_EQ(Count(log, "Space 'Alpha' keeps its name: " + Refusal(name)), 1u) << log;
      WipeSpaces();

      // A file's name line: the space takes the file's own name, through
      // the space loader and through a level.
      std::ofstream("content/data/spaces/Long.space", std::ios::binary) << name << "\r\n";
      std::ofstream("content/data/levels/Long.level", std::ios::binary) << "Long\r\n";
      for (bool byLevel : {false, true})
      {
        log = Logged([&] {
          if (byLevel)
            m_engine->m_factory.LoadLevel("Long");
          else
            m_engine->m_factory.LoadSpace("Long");
        });
        EXPECT_EQ(SpaceNamesNow(), std::set<std::string>{"Long"}) << log;
        EXPECT_EQ(Count(log, Refusal(name)), 1u) << log;
        WipeSpaces();
      }
    }
  }

  // The longest name a space can get (as asked, or with the marks of a taken
  // name) is saved, saved again over its backup at the widest time stamp,
  // and read back, through every writer of a space.
  TEST_F(SpaceNames, TheLongestNameSavesTwiceWithABackupAndReloads)
  {
    m_engine->m_factory.m_clock = [] {
      std::tm t{};
      t.tm_mon = 11;
      t.tm_mday = 31;
      t.tm_hour = 23;
      t.tm_min = 59;
      t.tm_sec = 59;
      return t;
    };
    // The longest a script is let make, found by asking.
    std::string longest;
    for (std::size_t length = 255; length > 0 && longest.empty(); --length)
    {
      lua_pushlstring(L, std::string(length, 'n').data(), length);
      lua_setglobal(L, "spaceName");
      Run("made = engine.CreateSpace(spaceName)");
      if (Eval("made") != "nil")
        longest.assign(length, 'n');
    }
    ASSERT_FALSE(longest.empty());
    Run("engine.CreateSpace(spaceName)");
    std::vector<std::string> names;
    for (GameSpace *space : m_engine->GetSpaces())
      names.push_back(space->GetName());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], longest);
    EXPECT_EQ(names[1].size(), longest.size()) << names[1];
    EXPECT_NE(names[1].find("[nametaken]"), std::string::npos) << names[1];

    struct Route
    {
      const char *what;
      std::function<bool(GameSpace *)> save;
      std::function<void(const std::string &)> load;
      ContentKind kind;
    };
    Factory &factory = m_engine->m_factory;
    const Route routes[] = {
      {"SaveSpace", [&](GameSpace *space) { return factory.SaveSpace(space, space->GetName()); },
       [&](const std::string &name) { factory.LoadSpace(name.c_str()); }, ContentKind::Space},
      {"SaveSnapshot", [&](GameSpace *space) { return factory.SaveSnapshot(space); },
       [&](const std::string &name) { factory.LoadSnapshot(name); }, ContentKind::Snapshot},
    };
    for (const Route &route : routes)
    {
      for (const std::string &name : names)
      {
        GameSpace *space = m_engine->GetSpace(name.c_str());
        ASSERT_NE(space, nullptr) << route.what;
        std::string log = Logged([&] {
          EXPECT_TRUE(route.save(space)) << route.what;
          EXPECT_TRUE(route.save(space)) << route.what;
        });
        EXPECT_EQ(log, "") << route.what;
        const std::string path = ContentPath(route.kind, name, nullptr);
        EXPECT_EQ(Read(factory.BackupPath(path)), Read(path)) << route.what;
        EXPECT_EQ(Read(path).rfind(name + "\r\n", 0), 0u) << route.what;
      }
    }
    // The editor's Save Level writes every space and lists it; the level
    // then brings each back.
    for (int save = 0; save < 2; ++save)
    {
      std::string log = Logged([&] { EXPECT_TRUE(factory.SaveLevel("content/data/levels/Saved")); });
      EXPECT_EQ(log, "");
    }
    EXPECT_EQ(Read("content/data/levels/Saved.level"), names[0] + "\r\n" + names[1] + "\r\n");
    const std::set<std::string> all(names.begin(), names.end());
    for (const Route &route : routes)
    {
      WipeSpaces();
      for (const std::string &name : names)
        route.load(name);
      EXPECT_EQ(SpaceNamesNow(), all) << route.what;
    }
    WipeSpaces();
    factory.LoadLevel("Saved");
    EXPECT_EQ(SpaceNamesNow(), all);
  }
}
