// A level, space or archetype file can repeat one fault on every line or in
// every block it holds. Each kind is logged in full a few times per file
// read, naming the file, and counted in one line when the read ends; what is
// good in the file is still made.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "components/lua/LuaComponent.h"
#include "engine/debug/LogQuote.h"
#include "engine/debug/RepeatReport.h"
#include "engine/factory/Factory.h"
#include "modules/lua/LuaEngineFixture.h"
#include "modules/serializer/Serializer.h"
#include "modules/serializer/file/File.h"
#include "support/FileRoutes.h"
#include "systems/editor/TempContent.h"
#include "support/TextCount.h"

namespace Framework
{
  namespace
  {
    // Every flood repeats its line this often, and the count expected in the summary is derived
    // from it. It has to stay far above the 40 log lines the test allows, or logging each repeat
    // would pass unnoticed.
    const int s_repeats = 3000;


    // Returns one whole object block that ends in a line break, so blocks and lines can simply be
    // joined. The last '}' in the text closes the GameObject itself; the tests find it with rfind
    // to add more components inside the object, so nothing with a brace may follow it.
    std::string Good(const char *name)
    {
      return std::string("GameObject\r\n{\r\n  name std::string \"") + name +
             "\"\r\n  archetype std::string \"\"\r\n  Transform\r\n  {\r\n    Translation Vec3\r\n    {\r\n"
             "      x_ float 1.000000\r\n      y_ float 2.000000\r\n      z_ float 0.000000\r\n    }\r\n"
             "    Rotation float 0.000000\r\n    Scale Vec3\r\n    {\r\n      x_ float 1.000000\r\n"
             "      y_ float 1.000000\r\n      z_ float 0.000000\r\n    }\r\n  }\r\n}\r\n";
    }

    // Selects how the repeated text is wrapped in a file, which loader reads that file and which
    // word the summary line must use for it.
    enum class Kind
    {
      Space,
      Archetype,
      Level,
      // No shipped component holds a list of ints; a file of such lists is
      // read as a member of one would be, inside a file read of its own.
      IntLists,
    };

    // The word is part of the expected summary, "The space file ...". For lists it is also what
    // the test hands to ReadingFile, so both sides use the same word. The last return is reached
    // only by a value outside the enum.
    const char *KindWord(Kind kind)
    {
      switch (kind)
      {
      case Kind::Space: return "space";
      case Kind::Archetype: return "archetype";
      case Kind::Level: return "level";
      case Kind::IntLists: return "list";
      }
      return "";
    }

    struct FloodCase
    {
      // Becomes the last part of the test's name, so it must be unique among the cases and hold
      // only letters, digits and underscores, as gtest demands.
      const char *label;
      Kind kind;
      // The line or block repeated; "#" becomes the repeat's number.
      const char *repeated;
      // What each line logged in full holds, and the kind its count names.
      const char *line;
      // Compared word for word between the file's path and the number of repeats left out.
      const char *counted;
      // The stream the full lines go to.
      bool onStderr;
    };

    // gtest finds this by argument-dependent lookup and prints the label when a case fails, where
    // it would otherwise dump the bytes of the struct.
    void PrintTo(const FloodCase &c, std::ostream *out) { *out << c.label; }

    // Turns "ach_Nowhere#" and 12 into "ach_Nowhere12". A pattern without '#' comes back
    // unchanged, so those repeats are all the same text.
    std::string Numbered(const std::string &pattern, int number)
    {
      std::string out = pattern;
      // Searching from the start again each time still ends, because the digits put in never
      // contain a '#'.
      for (std::size_t at = out.find('#'); at != std::string::npos; at = out.find('#'))
        out.replace(at, 1, std::to_string(number));
      return out;
    }

    // The TEST_F tests below use this fixture too. They run without a parameter, so GetParam may
    // be called only in the TEST_P body and not in SetUp or TearDown.
    class RepeatedLines : public LuaEngineTest, public testing::WithParamInterface<FloodCase>
    {
    protected:
      void SetUp() override
      {
        LuaEngineTest::SetUp();
        // The scripts are loaded from the live tree; the files come from a
        // folder of their own.
        m_content.emplace();
        // The script counts its attachments in a Lua global. The archetype case reads it back to
        // show that the one good script among the missing ones was attached exactly once.
        Run("attached = 0 components.Register('Known', { Attach = function(self) attached = attached + 1 end })");
      }
      void TearDown() override
      {
        // Dropped here and not left to the fixture's destructor, which would run only after the
        // base class has torn down the engine.
        m_content.reset();
        LuaEngineTest::TearDown();
      }

      static void Write(const std::string &path, const std::string &text)
      {
        // Binary mode keeps each "\r\n" as written; text mode on Windows would turn it into
        // "\r\r\n". The stream closes on return, so a loader called next finds the whole text on
        // disk.
        std::ofstream out(path, std::ios::binary);
        out << text;
      }

      std::optional<Testing::TempContent> m_content;
    };

    // Builds a file of one fault repeated, reads it with both output streams captured, then checks
    // two things: the good parts were made, and the log holds a few full lines plus one count.
    TEST_P(RepeatedLines, AreLoggedAFewTimesThenCountedAndTheGoodObjectsAreMade)
    {
      const FloodCase &c = GetParam();
      std::string repeats;
      for (int i = 0; i < s_repeats; ++i)
        repeats += Numbered(c.repeated, i) + "\r\n";
      std::string path;
      if (c.kind == Kind::Space)
      {
        // Member lines belong to the object an archetype line made.
        path = "content/data/spaces/Flood.space";
        // The archetype has to exist before the space is read, since the "ach_Base" line makes the
        // object that the repeated member lines are applied to.
        Write("content/data/archetypes/Base.arche", Good("Base"));
        // One good object stands before the flood and one after it, so finding "Last" shows that
        // the reader got through all the repeats.
        Write(path, "Flood\r\n" + Good("First") + "ach_Base\r\n" + repeats + Good("Last"));
      }
      else if (c.kind == Kind::Archetype)
      {
        path = "content/data/archetypes/Flood.arche";
        std::string good = Good("Flooded");
        // Inserting before the object's closing brace makes the known script and all repeats
        // components of the same object.
        good.insert(good.rfind('}'), "  LuaComponent\r\n  {\r\n    name std::string \"Known\"\r\n  }\r\n" + repeats);
        Write(path, good);
      }
      else if (c.kind == Kind::IntLists)
      {
        path = "content/data/spaces/Lists.txt";
        // The repeats are the whole file. Their pattern "-#1" gives "-01" for 0 and "-121" for 12,
        // so the count is negative in each line.
        Write(path, repeats);
      }
      else
      {
        path = "content/data/levels/Flood.level";
        Write("content/data/spaces/Flood.space", "Flood\r\n" + Good("First"));
        // The only space that exists is listed after all the missing ones, so it is loaded only if
        // the reader does not give up on the level.
        Write(path, repeats + "Flood\r\n");
      }

      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      GameSpace *space = nullptr;
      GameObject *flooded = nullptr;
      // Starts with one element, so an empty list afterwards proves that the failed read cleared
      // it and did not just leave it alone.
      std::vector<int> values{1};
      if (c.kind == Kind::Space)
        space = m_engine->m_factory.LoadSpaceFile(path);
      else if (c.kind == Kind::Archetype)
      {
        space = m_engine->CreateSpace("world");
        flooded = m_engine->m_factory.LoadObjectFromArchetype(space, "Flood");
      }
      else if (c.kind == Kind::IntLists)
      {
        File file;
        if (TestSupport::OpenToRead(file, path))
        {
          // Lives only inside this block, so the read ends, and its count is logged, before the
          // captured output is collected below.
          Serializer::ReadingFile reading(path, KindWord(c.kind));
          for (int i = 0; i < s_repeats && file.Validate(); ++i)
            GET_TYPE(std::vector<int>)->Deserialize(&file, Variable(GET_TYPE(std::vector<int>), &values));
        }
      }
      else
        m_engine->m_factory.LoadLevelFile(path, [&](GameSpace *loaded) {
          // A null space is passed over, so it cannot replace a good one already found.
          if (loaded)
            space = loaded;
        });
      // Both captures end before the first assertion. An ASSERT that returns early would otherwise
      // leave a stream captured for the tests that follow.
      const std::string out = testing::internal::GetCapturedStdout();
      const std::string err = testing::internal::GetCapturedStderr();
      const std::string &full = c.onStderr ? err : out;

      if (c.kind == Kind::IntLists)
        EXPECT_TRUE(values.empty()) << "a list that cannot be read is read as none";
      else
        ASSERT_NE(space, nullptr) << out.substr(0, 2000) << err.substr(0, 2000);
      if (c.kind == Kind::Archetype)
      {
        ASSERT_NE(flooded, nullptr);
        EXPECT_NE(flooded->GetComponentOfType(EComponent::Transform), nullptr);
        EXPECT_EQ(Eval("attached"), "1") << "the script component that has a script is attached";
      }
      else if (c.kind != Kind::IntLists)
      {
        ObjectPool &objects = space->GetObjectPool();
        ASSERT_GE(objects.Count(), 1u);
        EXPECT_EQ(objects.GetAs<GameObject>(0)->m_name, "First");
        if (c.kind == Kind::Space)
        {
          // Taken from the end of the pool because other objects, such as the one made by
          // "ach_Base", lie between the first and the last.
          EXPECT_EQ(objects.GetAs<GameObject>(objects.Count() - 1)->m_name, "Last");
        }
        auto *transform = objects.GetAs<GameObject>(0)->GetComponentOfType(EComponent::Transform);
        EXPECT_NE(transform, nullptr);
      }

      const int shown = RepeatReport::s_defaultShown;
      EXPECT_EQ(TestSupport::CountOf(full, c.line), static_cast<std::size_t>(shown)) << full.substr(0, 3000);
      // If the limit were 5, this would read "2995 more of these were not logged".
      const std::string summary = "The " + std::string(KindWord(c.kind)) + " file " + path + ": " + c.counted + ": " +
                                  std::to_string(s_repeats - shown) + " more of these were not logged";
      // The summary is looked for in stdout in every case, also where the full lines go to stderr.
      EXPECT_EQ(TestSupport::CountOf(out, summary), 1u) << out.substr(0, 3000);
      // Bounds all lines of both streams, which catches a message of some other wording that is
      // still logged once per repeat.
      EXPECT_LT(TestSupport::CountOf(out, "\n") + TestSupport::CountOf(err, "\n"), 40u) << out.substr(0, 3000) << err.substr(0, 3000);
    }

    // The expected text of a numbered case stops before the number, so that one string matches
    // every repeat. The label alone serves as the name suffix.
    INSTANTIATE_TEST_SUITE_P(
      Files, RepeatedLines,
      testing::Values(
        FloodCase{"membersThatDoNotExist", Kind::Space, "  Transform:m_nothing# float 1.000000",
                  "no member \"Transform:m_nothing", "lines naming no member", false},
        FloodCase{"badFloats", Kind::Space, "  Transform:m_rotation float 1.5x#", "Bad float value",
                  "bad numbers", false},
        FloodCase{"unknownArchetypes", Kind::Space, "ach_Nowhere#", "No archetype \"Nowhere", "archetypes that are missing",
                  false},
        FloodCase{"wordsOfNoType", Kind::Space, "  Transform:m_scale Vec9 { }", "Unknown type \"Vec9\"",
                  "words of no type", false},
        FloodCase{"blocksOfAnotherType", Kind::Space, "  Transform:m_scale Vec2 { X float 1.000000 }",
                  "A Vec2 block where a Vec3 was expected", "blocks of another type", false},
        FloodCase{"collidersWithoutATransform", Kind::Space,
                  "GameObject\r\n{\r\n  name std::string \"Loose#\"\r\n  BoxCollider\r\n  {\r\n  }\r\n}",
                  "Object \"Loose", "colliders without a Transform", false},
        FloodCase{"scriptsThatAreMissing", Kind::Archetype, "  LuaComponent\r\n  {\r\n    name std::string \"Missing#\"\r\n  }",
                  "AttachComponentToObject: no script component named \"Missing", "script components of no script",
                  false},
        FloodCase{"spacesThatAreMissing", Kind::Level, "Missing#", "Invalid level: content/data/spaces/Missing",
                  "space files that cannot be read", true},
        FloodCase{"objectBlocksOfAnotherType", Kind::Space, "GameObject:#\r\n{\r\n}", "Invalid type found",
                  "object blocks of another type", true},
        FloodCase{"listsThatCannotBeRead", Kind::IntLists, "std::vector<int> count = -#1 { }",
                  "A list of -", "lists that cannot be read", false}),
      [](const testing::TestParamInfo<FloodCase> &info) { return std::string(info.param.label); });

    // A second block of a script the object already runs is read past like
    // any other second block: twenty thousand of them took every handle of
    // the space, and the object after them was not made.
    TEST_F(RepeatedLines, SecondScriptComponentsOfOneScriptAreSkipped)
    {
      Run("components.Register('Tune', {}) components.Register('Other', {})");
      std::string tunes = "  LuaComponent\r\n  {\r\n    name std::string \"Other\"\r\n  }\r\n";
      const int blocks = 20000;
      for (int i = 0; i < blocks; ++i)
        tunes += "  LuaComponent\r\n  {\r\n    name std::string \"Tune\"\r\n  }\r\n";
      std::string first = Good("Music");
      first.insert(first.rfind('}'), tunes);
      Write("content/data/spaces/Tunes.space", "Tunes\r\n" + first + Good("Next"));

      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      GameSpace *space = m_engine->m_factory.LoadSpaceFile("content/data/spaces/Tunes.space");
      const std::string out = testing::internal::GetCapturedStdout();
      const std::string err = testing::internal::GetCapturedStderr();
      ASSERT_NE(space, nullptr);
      ASSERT_EQ(space->GetObjectPool().Count(), 2u) << out.substr(0, 2000);
      GameObject *music = space->GetObjectPool().GetAs<GameObject>(0);
      ASSERT_EQ(music->m_luaComponents.size(), 2u) << "two different scripts both load";
      EXPECT_NE(music->GetLuaComponent("Other"), nullptr);
      EXPECT_NE(music->GetLuaComponent("Tune"), nullptr);
      // Counts the components in the space's own pool: a skipped block must not leave one behind
      // there either.
      EXPECT_EQ(space->GetComponentPool(EComponent::LuaComponent)->Count(), 2u);
      EXPECT_EQ(space->GetObjectPool().GetAs<GameObject>(1)->m_name, "Next");
      EXPECT_EQ(TestSupport::CountOf(out, "already has a LuaComponent \"Tune\""), static_cast<std::size_t>(RepeatReport::s_defaultShown));
      // The first "Tune" block is good, so only 19999 of the 20000 are repeats; a limit of 5 would
      // leave 19994 for the summary.
      EXPECT_EQ(TestSupport::CountOf(out, "second components of one type: " + std::to_string(blocks - 1 - RepeatReport::s_defaultShown) +
                             " more of these were not logged"),
                1u)
        << out.substr(0, 2000);
      EXPECT_LT(TestSupport::CountOf(out, "\n") + TestSupport::CountOf(err, "\n"), 30u) << out.substr(0, 2000);
    }

    // Names and words a file holds reach the log quoted, escape bytes and
    // line breaks written out, so a file cannot paint the terminal or forge
    // a line of the log.
    TEST_F(RepeatedLines, TextFromTheFilesIsQuoted)
    {
      // Holds terminal escape sequences and then a line break followed by text shaped like a log
      // line. The '[' ends each hex escape, as it is no hex digit.
      const std::string forged = "\x1b[2J\x1b[31mX\n12:00:00 [ERROR]    forged";
      Write("content/data/archetypes/Base.arche", Good("Base"));
      // The text is used as an object's name, a member's name and an archetype's name. Inside the
      // quotes the line break belongs to the name; in the other two places it ends the line.
      Write("content/data/spaces/Painted.space", "Painted\r\nach_Base\r\n  name std::string \"" + forged +
                                                   "\"\r\n  Transform:" + forged + " float 1.000000\r\nach_" +
                                                   forged + "\r\n" + Good("Last"));
      Write("content/data/levels/Painted.level", "Painted\r\n" + forged + "\r\n");

      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      GameSpace *space = nullptr;
      m_engine->m_factory.LoadLevelFile("content/data/levels/Painted.level", [&](GameSpace *loaded) {
        if (loaded)
          space = loaded;
      });
      const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      ASSERT_NE(space, nullptr) << log;
      // Quoting is for the log only: the object keeps the name exactly as the file gave it.
      EXPECT_EQ(space->GetObjectPool().GetAs<GameObject>(0)->m_name, forged);
      EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
      // The leading line break limits the search to text that starts a log line; the quoted form
      // may still hold the same words.
      EXPECT_EQ(log.find("\n12:00:00 [ERROR]    forged"), std::string::npos) << log;
      EXPECT_NE(log.find("no member \"Transform:\\x1b[2J\\x1b[31mX\" on object \"\\x1b[2J\\x1b[31mX\\n12:00:00"),
                std::string::npos)
        << log;
      EXPECT_NE(log.find("No archetype \"\\x1b[2J"), std::string::npos) << log;
      EXPECT_NE(log.find("a line is skipped: the name \"\\x1b[2J"), std::string::npos) << log;
    }
  }
}
