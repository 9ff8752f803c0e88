// Files that cannot be read as what they should be: each gets exactly one
// log line that names it and what was wrong, whatever else is wrong with
// it, and the game goes on with what could be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/factory/Factory.h"
#include "modules/serializer/Serializer.h"
#include "types/SpaceFixture.h"
#include "types/object/Archetype.h"

namespace Framework::Testing
{
  namespace
  {
    namespace fs = std::filesystem;

    // Phrase that each report line is expected to contain. Counting it in the captured log gives
    // the number of reports: 0 for a well-formed file, 1 for a broken one.
    const char *const s_reported = "cannot be read as one";

    enum class Kind
    {
      Space,
      Archetype,
    };

    struct MalformedCase
    {
      // Becomes the last part of the test's name, so it has to be unique in the suite and hold
      // only letters, digits and underscores.
      const char *label;
      Kind kind;
      std::string text;
      // What the line says was wrong; null for a file with nothing wrong.
      const char *wrong;
    };

    int Count(const std::string &text, const std::string &needle)
    {
      int count = 0;
      // The search resumes one character past the last hit, so overlapping hits count too: "aa" is
      // found twice in "aaa".
      for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
      return count;
    }

    // An object block around the lines (a NamedComponent sits in the Sprite slot).
    std::string Object(const std::string &inside)
    {
      // The lines passed in must bring their own indentation and end in "\r\n", because the
      // closing brace is put straight after them.
      return "GameObject\r\n{\r\n  name std::string \"A\"\r\n  archetype std::string \"\"\r\n" + inside + "}\r\n";
    }

    const std::string s_sprite = "  Sprite\r\n  {\r\n    m_text std::string \"t\"\r\n    m_value int 3\r\n  }\r\n";

    // Also carries the plain TEST_F at the end of the file. No parameter is set there, so that
    // test must not call GetParam.
    class MalformedFile : public SpaceTest, public testing::WithParamInterface<MalformedCase>
    {
    protected:
      void SetUp() override
      {
        SpaceTest::SetUp();
        // The process id keeps test programs running side by side out of each other's folder.
        // Tests within one process share the name, so each one removes the folder when it ends.
        m_folder = fs::temp_directory_path() / ("quorvik_malformed_" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        // The archetype "Box" that space files refer to.
        GameObject *model = m_space->CreateEmptyObject();
        // Kept so that the object can be looked up again after Attach, instead of relying on the
        // pointer from before the component was added.
        Handle self = model->m_self;
        Attach<GameComponent>(model, EComponent::Sprite);
        m_engine->m_factory.CacheArchetype("Box").UpdateFromObject(*m_space->GetObject(self));
        // Set by hand because the model object above was never given an archetype name.
        m_engine->m_factory.CacheArchetype("Box").m_archetype = "Box";
      }

      void TearDown() override
      {
        std::error_code ignored;
        // With an error code passed in, a failed removal is ignored instead of throwing out of the
        // tear-down.
        fs::remove_all(m_folder, ignored);
        SpaceTest::TearDown();
      }

      fs::path m_folder;
    };

    // Writes the case's text to disk, loads it with both output streams captured, then checks the
    // log. Broken cases go on to check the shared serializer state and to load a good file from
    // the same path.
    TEST_P(MalformedFile, GetsOneLineNamingItAndTheGameGoesOn)
    {
      const MalformedCase &c = GetParam();
      const fs::path path = m_folder / (c.kind == Kind::Space ? "broken.space" : "broken.arche");
      {
        // The inner block closes the stream, so the text is on disk before the reader opens it.
        // Binary mode keeps each "\r\n" exactly as the case spells it.
        std::ofstream out(path, std::ios::binary);
        out << c.text;
      }
      Factory &factory = m_engine->m_factory;
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      Handle read = Handle::null;
      if (c.kind == Kind::Space)
      {
        // Even a broken space file has to yield a space, holding whatever could be read.
        GameSpace *space = factory.LoadSpaceFile(path.string());
        EXPECT_NE(space, nullptr);
        if (space)
          m_engine->RemoveSpace(space);
      }
      else if (GameObject *object = factory.LoadObjectFromArchetypeFile(m_space, path.string()))
      {
        // The handle is kept rather than the pointer, so the later check asks the space itself
        // whether the object is still there.
        read = object->m_self;
      }
      std::string log = testing::internal::GetCapturedStdout();
      log += testing::internal::GetCapturedStderr();
      // A well-formed case ends here. The checks below apply only to files with something wrong.
      if (!c.wrong)
      {
        EXPECT_EQ(Count(log, s_reported), 0) << log;
        return;
      }
      EXPECT_EQ(Count(log, s_reported), 1) << log;
      const std::size_t line = log.find(s_reported);
      ASSERT_NE(line, std::string::npos) << log;
      // Cuts out the whole line around the phrase. In "ab\nX cannot be read as one\n" the phrase
      // is at 5 and the newline before it at 2, so the line begins at 3 and runs 23 characters.
      // Without a newline before it the line begins at 0, and without one after it substr stops at
      // the end of the log.
      const std::size_t begin = log.rfind('\n', line) == std::string::npos ? 0 : log.rfind('\n', line) + 1;
      const std::string reported = log.substr(begin, log.find('\n', line) - begin);
      // The path and the reason are looked for in this one line, not in the whole log, so a report
      // that spreads them over two lines fails.
      EXPECT_NE(reported.find(path.string()), std::string::npos) << reported;
      EXPECT_NE(reported.find(c.wrong), std::string::npos) << reported;
      // The serializer is shared by all reads, so its depth has to be back at 0 even when a file
      // breaks off inside open blocks.
      EXPECT_EQ(g_Serializer.m_depth, 0);
      // What could be read is there: an archetype's object was made.
      if (c.kind == Kind::Archetype)
      {
        EXPECT_NE(m_space->GetObject(read), nullptr);
      }
      // The engine goes on: the space still takes objects, the next file is read.
      EXPECT_NE(m_space->CreateEmptyObject(), nullptr);
      {
        // Opening the stream again truncates the broken text. The new text is a space file
        // whatever the case's kind was, so an archetype case loads it under its .arche name.
        std::ofstream out(path, std::ios::binary);
        out << "Again\r\n" << Object(s_sprite);
      }
      testing::internal::CaptureStdout();
      GameSpace *again = factory.LoadSpaceFile(path.string());
      std::string next = testing::internal::GetCapturedStdout();
      ASSERT_NE(again, nullptr);
      // The file holds one object block, so any other count means that something was lost or
      // carried over from the broken file.
      EXPECT_EQ(again->GetObjectPool().Count(), 1u);
      EXPECT_EQ(Count(next, s_reported), 0) << next;
      m_engine->RemoveSpace(again);
    }

    // Where a text has several faults, the first one in the file is expected: unknownMember names
    // m_bogus and not m_other, and manyThingsWrong names "stray" although bad members, bad numbers
    // and more stray words follow. The cases with ach_Box need the archetype cached in SetUp.
    INSTANTIATE_TEST_SUITE_P(
      Files, MalformedFile,
      testing::Values(
        MalformedCase{"wellFormedSpace", Kind::Space, "Good\r\n" + Object(s_sprite) + "ach_Box\r\n  name std::string \"B\"\r\n",
                      nullptr},
        MalformedCase{"wellFormedArchetype", Kind::Archetype, Object(s_sprite), nullptr},
        MalformedCase{"unknownMember", Kind::Space,
                      "S1\r\n" + Object("  Sprite\r\n  {\r\n    m_bogus int 3\r\n    m_other int 4\r\n  }\r\n"),
                      "\"m_bogus\" is no member of NamedComponent"},
        MalformedCase{"notANumber", Kind::Space, "S2\r\n" + Object("  Sprite\r\n  {\r\n    m_value int 12abc\r\n  }\r\n"),
                      "\"12abc\" is no int"},
        MalformedCase{"textWithoutQuotes", Kind::Archetype,
                      "GameObject\r\n{\r\n  name std::string unquoted\r\n}\r\n", "no opening quote"},
        MalformedCase{"textNeverClosed", Kind::Archetype, "GameObject\r\n{\r\n  name std::string \"open\r\n",
                      "no closing quote"},
        MalformedCase{"unknownComponent", Kind::Space, "S3\r\n" + Object("  Bogus\r\n  {\r\n    x int 1\r\n  }\r\n" + s_sprite),
                      "\"Bogus\" is no component type"},
        MalformedCase{"endsInsideABlock", Kind::Space,
                      "S4\r\nGameObject\r\n{\r\n  name std::string \"A\"\r\n  Sprite\r\n  {\r\n    m_value int 3\r\n",
                      "it ends inside a block"},
        MalformedCase{"wordsOutsideObjects", Kind::Space, "S5\r\nhello world\r\n" + Object(s_sprite),
                      "\"hello\" stands outside any object"},
        MalformedCase{"overrideOfNoMember", Kind::Space, "S6\r\nach_Box\r\n  Sprite:m_nothing int 3\r\n",
                      "\"Sprite:m_nothing\" names no member of its object"},
        MalformedCase{"wordBeforeTransformBlock", Kind::Archetype,
                      Object("  Transform\r\n  junk\r\n  {\r\n    Translation Vec3\r\n    {\r\n      x_ float 1\r\n"
                             "      y_ float 2\r\n      z_ float 3\r\n    }\r\n    Rotation float 0\r\n    Scale Vec3\r\n"
                             "    {\r\n      x_ float 1\r\n      y_ float 1\r\n      z_ float 1\r\n    }\r\n  }\r\n"),
                      "\"junk\" stands before a transform's block"},
        MalformedCase{"unknownValueType", Kind::Archetype,
                      Object("  Transform\r\n  {\r\n    Translation Vec9\r\n    {\r\n      x_ float 1\r\n    }\r\n"
                             "    Rotation float 0\r\n    Scale Vec3\r\n    {\r\n      x_ float 1\r\n    }\r\n  }\r\n"),
                      "\"Vec9\" is no type"},
        MalformedCase{"textAfterTheObject", Kind::Archetype, Object(s_sprite) + "extra words\r\n",
                      "\"extra\" follows the object's block"},
        MalformedCase{"notAnObject", Kind::Archetype, "Thing\r\n{\r\n  name std::string \"A\"\r\n}\r\n",
                      "\"Thing\" is no type"},
        MalformedCase{"manyThingsWrong", Kind::Space,
                      "S7\r\nstray\r\n" + Object("  Sprite\r\n  {\r\n    m_bogus int x\r\n    m_value int y\r\n  }\r\n") +
                        "more stray words\r\n",
                      "\"stray\" stands outside any object"}),
      [](const testing::TestParamInfo<MalformedCase> &info) { return std::string(info.param.label); });

    // A transform block that closes before its three values keeps the rest at
    // their defaults, and the components after it are read as they stand.
    TEST_F(MalformedFile, AShortTransformBlockLeavesTheNextComponentsWhole)
    {
      // An empty block over several lines, an empty block on one line, and a block that holds only
      // the first of the three values.
      const std::string blocks[] = {
        "  Transform\r\n  {\r\n  }\r\n",
        "  Transform { }\r\n",
        "  Transform\r\n  {\r\n    Translation Vec3\r\n    {\r\n      x_ float 7\r\n      y_ float 8\r\n"
        "      z_ float 9\r\n    }\r\n  }\r\n",
      };
      for (const std::string &block : blocks)
      {
        SCOPED_TRACE(block);
        const fs::path path = m_folder / "short.arche";
        {
          std::ofstream out(path, std::ios::binary);
          // The sprite follows the short block directly. A reader that kept looking for the
          // missing rotation or scale would eat into the sprite's lines, and the checks for "t"
          // and 3 below would fail.
          out << Object(block + s_sprite);
        }
        testing::internal::CaptureStdout();
        GameObject *object = m_engine->m_factory.LoadObjectFromArchetypeFile(m_space, path.string());
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(object, nullptr) << log;
        EXPECT_EQ(Count(log, s_reported), 0) << log;
        EXPECT_EQ(g_Serializer.m_depth, 0);
        auto *named = object->GetComponent<NamedComponent>(EComponent::Sprite);
        ASSERT_NE(named, nullptr) << log;
        EXPECT_EQ(named->m_text, "t");
        EXPECT_EQ(named->m_value, 3);
        auto *transform = object->GetComponent<Transform>(EComponent::Transform);
        ASSERT_NE(transform, nullptr);
        // None of the three blocks gives a rotation or a scale, so 0 and 1 can only be the
        // defaults.
        EXPECT_FLOAT_EQ(transform->m_rotation, 0.0f);
        EXPECT_FLOAT_EQ(transform->m_scale.x, 1.0f);
      }
    }
  }
}
