// The one rule for the names of content files and the one message that says
// which part of it a name breaks. Dots inside a name ("Boss..v2") make a
// plain file's name: only "." and ".." as whole names lead to a folder. A
// level that Save Level writes is one that every load by name reads again.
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
  namespace
  {
    struct NameCase
    {
      std::string name;
      // What the refusal says after "can't be used as a file name: "; empty
      // for a name that is accepted.
      std::string reason;
    };

    std::vector<NameCase> NameCases()
    {
      const std::string limit = std::to_string(CONTENT_NAME_LIMIT);
      return {
        {"Boss..v2", ""},
        {"Wave..2", ""},
        {"v1..2", ""},
        {"...", ""},
        {"..Intro", ""},
        {"Intro..", ""},
        {".hidden", ""},
        {" Arena", ""},
        {"Caf\xc3\xa9", ""},
        {std::string(CONTENT_NAME_LIMIT, 'a'), ""},
        {"", "it is empty"},
        {".", "\".\" and \"..\" are the names of folders"},
        {"..", "\".\" and \"..\" are the names of folders"},
        {"../x", "it holds '/', a folder separator"},
        {"a/b", "it holds '/', a folder separator"},
        {"a\\b", "it holds '\\', a folder separator"},
        {"a\\b/c", "it holds '\\', a folder separator"},
        {"C:Arena", "it holds ':', which marks a drive"},
        {"Are\x1bna", "it holds a control character (byte 0x1b)"},
        {"Are\nna", "it holds a control character (byte 0x0a)"},
        {"Arena\t", "it holds a control character (byte 0x09)"},
        {"Arena\r", "it holds a control character (byte 0x0d)"},
        {"Arena\x7f", "it holds a control character (byte 0x7f)"},
        {std::string("Are\0na", 6), "it holds a control character (byte 0x00)"},
        {"Arena ", "it ends in a blank"},
        {std::string(CONTENT_NAME_LIMIT + 1, 'a'),
         "it is " + std::to_string(CONTENT_NAME_LIMIT + 1) + " bytes long, more than the " + limit + " a name may take"},
        {std::string(300, 'a') + "/", "it holds '/', a folder separator"},
      };
    }

    std::string Shown(const std::string &name) { return LogQuote(name, 30); }
  }

  TEST(ContentName, TheRefusalSaysWhichRuleTheNameBreaks)
  {
    for (const NameCase &c : NameCases())
    {
      EXPECT_EQ(IsContentName(c.name), c.reason.empty()) << Shown(c.name);
      const std::string expected =
        c.reason.empty() ? "" : "the name " + LogQuote(c.name) + " can't be used as a file name: " + c.reason;
      EXPECT_EQ(ContentNameRefusal(c.name), expected) << Shown(c.name);
      const std::string path = ContentPath(ContentKind::Space, c.name, nullptr, nullptr);
      EXPECT_EQ(path.empty(), !c.reason.empty()) << Shown(c.name);
    }
  }

  // A texture's, sound's or bank's name may hold folders below its own, and
  // is refused with the first rule it breaks that leads out of it.
  TEST(ContentFileName, TheRefusalSaysWhichRuleTheNameBreaks)
  {
    const struct
    {
      std::string name;
      std::string reason;
    } cases[] = {
      {"Robot.png", ""},
      {"sub/Inner.png", ""},
      {"sub\\Inner.png", ""},
      {"Boss..v2.png", ""},
      {"", "it is empty"},
      {"/etc/passwd", "it is a path from the root"},
      {"\\share\\x.png", "it is a path from the root"},
      {"sub//x.png", "it holds an empty folder part"},
      {"sub/", "it ends in a folder separator"},
      {"../outside/secret.png", "it names the folder \"..\""},
      {"sub/../../x.png", "it names the folder \"..\""},
      {"./x.png", "it names the folder \".\""},
      {"c:x.png", "it holds ':', which marks a drive"},
      {"a\x1b[2J.png", "it holds a control character (byte 0x1b)"},
      {std::string(1025, 'a'), "it is 1025 bytes long, more than the 1024 a name may take"},
    };
    for (const auto &c : cases)
    {
      EXPECT_EQ(IsContentFileName(c.name), c.reason.empty()) << Shown(c.name);
      const std::string expected =
        c.reason.empty() ? "" : "the name " + LogQuote(c.name) + " can't be used as a content file name: " + c.reason;
      EXPECT_EQ(ContentFileNameRefusal(c.name), expected) << Shown(c.name);
      EXPECT_EQ(ContentPath(ContentKind::Texture, c.name, nullptr, nullptr).empty(), !c.reason.empty())
        << Shown(c.name);
    }
  }

  // One rule judges both kinds of name: each part of a texture's, sound's or
  // bank's name breaks what a stored file's name breaks, with the same
  // words, wherever the part stands in the path.
  TEST(ContentFileName, EachPartIsJudgedByTheNameRule)
  {
    const auto reason = [](const std::string &refusal) {
      const std::size_t at = refusal.find(": ");
      return at == std::string::npos ? std::string() : refusal.substr(at + 2);
    };
    for (int byte = 0; byte < 256; ++byte)
    {
      if (byte == '/' || byte == '\\')
        continue;
      const std::string part = std::string("a") + static_cast<char>(byte) + "b";
      const std::string named = reason(ContentNameRefusal(part));
      for (const std::string &path : {part + ".png", "sub/" + part + "/x.png", "sub\\" + part})
      {
        EXPECT_EQ(IsContentFileName(path), IsContentName(part)) << Shown(path);
        EXPECT_EQ(reason(ContentFileNameRefusal(path)), named) << Shown(path);
      }
    }
    for (const std::string dots : {".", ".."})
    {
      EXPECT_FALSE(IsContentName(dots));
      for (const std::string &path : {dots + "/x.png", "sub/" + dots + "/x.png", "sub/" + dots})
        EXPECT_EQ(reason(ContentFileNameRefusal(path)), "it names the folder \"" + dots + "\"") << path;
    }
  }

  class ContentNames : public ContentEngineTest
  {
  protected:
    void SetLuaName(const std::string &name)
    {
      lua_pushlstring(L, name.data(), name.size());
      lua_setglobal(L, "contentName");
    }

    std::set<std::string> Files(const char *folder) const
    {
      std::set<std::string> files;
      for (const auto &entry : std::filesystem::directory_iterator(folder))
        files.insert(entry.path().filename().string());
      return files;
    }
  };

  // An archetype whose name holds two dots is read by its name, whichever
  // route asks for it: the factory, a script, a space file's reference.
  TEST_F(ContentNames, AnArchetypeWithDotsInItsNameLoadsByName)
  {
    std::ofstream("content/data/archetypes/Boss..v2.arche", std::ios::binary)
      << "GameObject\r\n{\r\n  name std::string \"Boss\"\r\n  Transform\r\n  {\r\n  }\r\n}\r\n";
    std::ofstream("content/data/spaces/Lair.space", std::ios::binary) << "Lair\r\nach_Boss..v2\r\n";
    const std::pair<const char *, std::function<void()>> routes[] = {
      {"LoadObjectFromArchetype",
       [this] {
         GameSpace *space = m_engine->CreateSpace("Lair");
         EXPECT_NE(m_engine->m_factory.LoadObjectFromArchetype(space, "Boss..v2"), nullptr);
       }},
      {"space:CreateObject",
       [this] { EXPECT_EQ(luaL_dostring(L, "engine.CreateSpace('Lair'):CreateObject('Boss..v2')"), LUA_OK); }},
      {"a space file", [this] { m_engine->m_factory.LoadSpace("Lair"); }},
    };
    for (const auto &[route, load] : routes)
    {
      m_engine->m_factory.m_archetypes.clear();
      const std::string log = Logged(load);
      GameSpace *space = m_engine->GetSpace("Lair");
      ASSERT_NE(space, nullptr) << route;
      ASSERT_EQ(space->ObjectCount(), 1) << route << "\n" << log;
      const GameObject *boss = space->GetObjectPool().GetAs<GameObject>(0);
      EXPECT_EQ(boss->m_name, "Boss") << route;
      EXPECT_EQ(boss->m_archetype, "Boss..v2") << route;
      EXPECT_EQ(Count(log, "can't be used as a file name"), 0u) << route << "\n" << log;
      WipeSpaces();
    }
  }

  // A space named with two dots is made, saved and read back, alone and in
  // a level that Save Level writes; the level, named with two dots too,
  // comes back through every level change by name.
  TEST_F(ContentNames, ASpaceAndALevelWithDotsInTheirNamesSaveAndReload)
  {
    const std::string made = Run("made = engine.CreateSpace('Wave..2')");
    ASSERT_NE(m_engine->GetSpace("Wave..2"), nullptr) << made;
    m_engine->CreateSpace("Alpha");
    std::string log = Logged([this] {
      EXPECT_TRUE(m_engine->m_factory.SaveSpace(m_engine->GetSpace("Wave..2"), "Wave..2"));
      EXPECT_TRUE(m_engine->m_factory.SaveLevel("content/data/levels/v1..2"));
    });
    EXPECT_EQ(log, "");
    EXPECT_EQ(Testing::TempContent::Read("content/data/levels/v1..2.level"), "Wave..2\r\nAlpha\r\n");
    EXPECT_EQ(Testing::TempContent::Read("content/data/spaces/Wave..2.space").rfind("Wave..2\r\n", 0), 0u);
    WipeSpaces();

    const std::set<std::string> both = {"Wave..2", "Alpha"};
    const std::pair<const char *, std::function<void()>> routes[] = {
      {"LoadSpace", [this] { EXPECT_NE(m_engine->m_factory.LoadSpace("Wave..2"), nullptr); }},
      {"LoadLevel", [this] { m_engine->m_factory.LoadLevel("v1..2"); }},
      {"ChangeLevel", [this] {
         m_engine->ChangeLevel("v1..2");
         Frame();
       }},
      {"engine.ChangeLevel", [this] {
         EXPECT_EQ(luaL_dostring(L, "engine.ChangeLevel('v1..2')"), LUA_OK);
         Frame();
       }},
    };
    for (const auto &[route, load] : routes)
    {
      log = Logged(load);
      const std::set<std::string> expected =
        std::string(route) == "LoadSpace" ? std::set<std::string>{"Wave..2"} : both;
      EXPECT_EQ(SpaceNamesNow(), expected) << route << "\n" << log;
      EXPECT_EQ(Count(log, "can't be used as a file name"), 0u) << route << "\n" << log;
      WipeSpaces();
    }
  }

  // Save Level and the loads by name judge a level's name by the one rule:
  // a level is saved exactly when a level change by its name could read it,
  // and both say why they refuse in the same words.
  TEST_F(ContentNames, SaveLevelWritesOnlyLevelsALoadByNameReads)
  {
    std::ofstream("content/data/spaces/Arena.space", std::ios::binary) << "Arena\r\n";
    const std::string names[] = {"v1..2",  "Caf\xc3\xa9", "...",       "a:b",  ".",
                                 "..",     "",            "Lobby ",    "x\x1by", std::string(CONTENT_NAME_LIMIT, 'l'),
                                 std::string(CONTENT_NAME_LIMIT + 1, 'l')};
    for (const std::string &name : names)
    {
      const std::string shown = LogQuote(name, 30);
      WipeSpaces();
      m_engine->m_factory.LoadSpace("Arena");
      ASSERT_EQ(SpaceNamesNow(), std::set<std::string>{"Arena"});
      const std::set<std::string> before = Files("content/data/levels");
      bool saved = false;
      const std::string savedLog =
        Logged([&] { saved = m_engine->m_factory.SaveLevel("content/data/levels/" + name); });
      EXPECT_EQ(saved, IsContentName(name)) << shown << "\n" << savedLog;
      EXPECT_EQ(Factory::LevelSaveRefusal("content/data/levels/" + name), ContentNameRefusal(name)) << shown;
      for (bool script : {false, true})
      {
        WipeSpaces();
        const std::string changeLog = Logged([&] {
          if (script)
          {
            SetLuaName(name);
            EXPECT_EQ(luaL_dostring(L, "engine.ChangeLevel(contentName)"), LUA_OK);
          }
          else
            m_engine->ChangeLevel(name.c_str());
          Frame();
        });
        if (saved)
        {
          EXPECT_EQ(SpaceNamesNow(), std::set<std::string>{"Arena"}) << shown << "\n" << changeLog;
          continue;
        }
        EXPECT_TRUE(m_engine->GetSpaces().empty()) << shown;
        EXPECT_EQ(Count(changeLog, "The level is not loaded: " + ContentNameRefusal(name)), 1u)
          << shown << "\n" << changeLog;
      }
      if (saved)
        continue;
      EXPECT_EQ(Files("content/data/levels"), before) << shown;
      EXPECT_EQ(Count(savedLog, "The level is not saved: " + ContentNameRefusal(name)), 1u) << shown << "\n" << savedLog;
    }
  }

  // Every route that names a space with a name no file can take says the
  // same refusal, with the rule the name breaks.
  TEST_F(ContentNames, EveryRouteGivesTheOneRefusal)
  {
    GameSpace *alpha = m_engine->CreateSpace("Alpha");
    for (const NameCase &c : NameCases())
    {
      if (c.reason.empty())
        continue;
      const std::string shown = Shown(c.name);
      const std::string refusal = ContentNameRefusal(c.name);
      std::string log = Logged([&] { EXPECT_FALSE(m_engine->RenameSpace(alpha, c.name)); });
      if (!c.name.empty())
      {
        EXPECT_EQ(Count(log, "Space 'Alpha' keeps its name: " + refusal), 1u) << shown << "\n" << log;
      }
      // The routes below take the name as C text, which ends at a NUL.
      if (c.name.find('\0') != std::string::npos)
        continue;
      SetLuaName(c.name);
      log = Run("made = engine.CreateSpace(contentName)");
      EXPECT_EQ(Count(log, "engine.CreateSpace: no space is made: " + refusal), 1u) << shown << "\n" << log;
      log = Logged([&] { EXPECT_EQ(m_engine->m_factory.LoadSpace(c.name.c_str()), nullptr); });
      EXPECT_EQ(Count(log, "The space is not loaded: " + refusal), 1u) << shown << "\n" << log;
      log = Logged([&] { m_engine->m_factory.LoadLevel(c.name.c_str()); });
      EXPECT_EQ(Count(log, "The level is not loaded: " + refusal), 1u) << shown << "\n" << log;
    }
  }
}
