// An object holds one component per type. A file that repeats a type's block
// in one object must not leave the extra components in the pool, owned by
// nothing, holding handles until the space has none left.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>

#include "engine/factory/Factory.h"
#include "modules/serializer/Serializer.h"
#include "types/SpaceFixture.h"

namespace Framework::Testing
{
  namespace
  {
    namespace fs = std::filesystem;

    // The value goes into both fields, so Sprite(2) writes m_text "t2" and m_value 2, and a loaded
    // component tells which block it was read from. The indent and the CRLF ends match what
    // Object() puts around it.
    std::string Sprite(int value)
    {
      return "  Sprite\r\n  {\r\n    m_text std::string \"t" + std::to_string(value) + "\"\r\n    m_value int " +
             std::to_string(value) + "\r\n  }\r\n";
    }

    // The text in `inside` lands before the closing brace, so it must be whole component blocks
    // that end in their own line break.
    std::string Object(const std::string &name, const std::string &inside)
    {
      return "GameObject\r\n{\r\n  name std::string \"" + name + "\"\r\n  archetype std::string \"\"\r\n" + inside +
             "}\r\n";
    }

    // The search goes on one byte after each hit, so overlapping matches count too: "aa" is found
    // twice in "aaa".
    int Count(const std::string &text, const std::string &needle)
    {
      int count = 0;
      for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
      return count;
    }

    struct DuplicateCase
    {
      const char *label;
      bool space;  // a space file (with an object after), else an archetype file
      int extra;   // Sprite blocks after the first
    };

    // GoogleTest finds this by argument-dependent lookup and prints the label for a failed case
    // instead of the struct's raw bytes.
    void PrintTo(const DuplicateCase &c, std::ostream *out) { *out << c.label; }

    // Gives each test a folder of its own for the files it writes, next to the engine and space of
    // the base fixture.
    class DuplicateFiles : public SpaceTest
    {
    protected:
      void SetUp() override
      {
        SpaceTest::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_folder = fs::temp_directory_path() / ("quorvik_duplicates_" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
      }
      void TearDown() override
      {
        std::error_code ignored;
        // With the error_code overload a failed removal does not throw, so the base fixture's
        // TearDown still runs.
        fs::remove_all(m_folder, ignored);
        SpaceTest::TearDown();
      }
      fs::path m_folder;
    };

    // WithParamInterface adds just the parameter. TestWithParam would bring in a second
    // testing::Test base beside the one the fixture already has.
    class DuplicateComponents : public DuplicateFiles, public testing::WithParamInterface<DuplicateCase>
    {
    };

    TEST_P(DuplicateComponents, TheFirstBlockIsKeptAndTheOthersMakeNothing)
    {
      const DuplicateCase &c = GetParam();
      std::string inside = Sprite(1);
      // The repeats take the values 2 to extra + 1, so a kept value other than 1 means a later
      // block replaced the first.
      for (int i = 0; i < c.extra; ++i)
        inside += Sprite(i + 2);
      // Placed after the repeats, the Camera is found only if the reader skips each extra block up
      // to its very end.
      inside += "  Camera\r\n  {\r\n  }\r\n";
      // The inner scope below closes the stream, which flushes the file before the factory opens
      // it.
      const fs::path path = m_folder / (c.space ? "twice.space" : "twice.arche");
      {
        std::ofstream out(path, std::ios::binary);
        if (c.space)
          out << "Twice\r\n";
        out << Object("Ship", inside);
        // A second object with its own Sprite shows that repeats are judged per object, not per
        // file.
        if (c.space)
          out << Object("Next", Sprite(7));
      }
      Factory &factory = m_engine->m_factory;
      testing::internal::CaptureStdout();
      GameSpace *space = m_space;
      GameObject *ship = nullptr;
      if (c.space)
      {
        // A space file brings its own space, so the checks below look there. An archetype is
        // loaded into the fixture's m_space.
        space = factory.LoadSpaceFile(path.string());
        ASSERT_NE(space, nullptr);
        ship = space->GetObjectPool().GetAs<GameObject>(0);
      }
      else
        ship = factory.LoadObjectFromArchetypeFile(m_space, path.string());
      const std::string log = testing::internal::GetCapturedStdout();
      ASSERT_NE(ship, nullptr);

      auto *sprite = ship->GetComponent<NamedComponent>(EComponent::Sprite);
      ASSERT_NE(sprite, nullptr);
      EXPECT_EQ(sprite->m_value, 1);
      EXPECT_NE(ship->GetComponentOfType(EComponent::Camera), nullptr) << "the block after the repeats is read";
      // One Sprite per object is expected in the pool: Ship's, and in a space file Next's as well.
      // An extra component left behind would raise the count even though no object owns it.
      const std::uint32_t objects = c.space ? 2u : 1u;
      EXPECT_EQ(space->GetComponentPool(EComponent::Sprite)->Count(), objects);
      // Each object and each component accounts for one handle. A Ship with a Sprite and a Camera
      // leaves MaxEntries - 3 free; a handle kept for a skipped block would make the number
      // smaller.
      EXPECT_EQ(space->GetHandles().FreeCount(),
                HandleManager::MaxEntries - static_cast<int>(space->GetObjectPool().Count()) -
                  space->ComponentCount());
      if (c.space)
      {
        ASSERT_EQ(space->GetObjectPool().Count(), 2u);
        GameObject *next = space->GetObjectPool().GetAs<GameObject>(1);
        EXPECT_EQ(next->m_name, "Next");
        auto *own = next->GetComponent<NamedComponent>(EComponent::Sprite);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->m_value, 7);
      }

      // One line per skipped block, naming the file, the object and the type,
      // the first few times; then one line with the count.
      const int shown = std::min(c.extra, RepeatReport::s_defaultShown);
      EXPECT_EQ(Count(log, path.string() + ": object \"Ship\" already has a Sprite"), shown) << log.substr(0, 2000);
      // With 20000 extra blocks the summary must give 20000 less the lines already shown. When
      // nothing exceeds the limit, no summary is looked for.
      if (c.extra > shown)
      {
        EXPECT_NE(log.find(path.string() + ": second components of one type: " + std::to_string(c.extra - shown) +
                           " more of these were not logged"),
                  std::string::npos)
          << log.substr(0, 2000);
      }
      EXPECT_EQ(Count(log, "handles are in use"), 0);
      // The whole log stays short however often the block repeats, 20000 times included.
      EXPECT_LT(Count(log, "\n"), 20);
      // Done last, because ship, sprite and the pools checked above belong to this space.
      if (c.space)
        m_engine->RemoveSpace(space);
    }

    // The labels become part of the test names, so they must be unique and hold only letters,
    // digits or underscores.
    INSTANTIATE_TEST_SUITE_P(Files, DuplicateComponents,
                             testing::Values(DuplicateCase{"archetypeOnce", false, 1},
                                             DuplicateCase{"spaceOnce", true, 1},
                                             DuplicateCase{"archetypeBeyondTheHandles", false, 20000},
                                             DuplicateCase{"spaceBeyondTheHandles", true, 20000}),
                             [](const testing::TestParamInfo<DuplicateCase> &info) { return std::string(info.param.label); });

    // Blocks of a type this program cannot make (no creator here) or of no
    // component type are skipped with a line naming the file the first few
    // times, then counted.
    TEST_F(DuplicateFiles, BlocksThatCannotBeMadeAreCountedAfterAFew)
    {
      struct Case
      {
        const char *word;
        // Expected right after the path and ": " in each line logged for a single block.
        const char *line;
        // Names the group in the summary line, which gives the number of blocks not logged one by
        // one.
        const char *kind;
        int blocks;
      };
      const Case cases[] = {
        {"PointLight", "Component \"PointLight\" cannot be made here", "components that cannot be made", 1},
        {"PointLight", "Component \"PointLight\" cannot be made here", "components that cannot be made", 20000},
        {"Bogus", "Unknown component type \"Bogus\"", "blocks of no component type", 20000},
      };
      for (const Case &c : cases)
      {
        const int blocks = c.blocks;
        SCOPED_TRACE(std::string(c.word) + " x" + std::to_string(blocks));
        std::string inside;
        for (int i = 0; i < blocks; ++i)
          inside += "  " + std::string(c.word) + "\r\n  {\r\n    m_value int 1\r\n  }\r\n";
        // The one usable block comes last, so finding its value 3 proves that reading went on past
        // the skipped ones.
        inside += Sprite(3);
        // The block count is part of the file name, so the two PointLight cases write different
        // files, PointLight1.arche and PointLight20000.arche.
        const fs::path path = m_folder / (c.word + std::to_string(blocks) + ".arche");
        {
          std::ofstream out(path, std::ios::binary);
          out << Object("Lamp", inside);
        }
        testing::internal::CaptureStdout();
        // Each case adds another Lamp to the same space, so the checks use the returned object and
        // not the totals of the pools.
        GameObject *lamp = m_engine->m_factory.LoadObjectFromArchetypeFile(m_space, path.string());
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(lamp, nullptr);
        auto *sprite = lamp->GetComponent<NamedComponent>(EComponent::Sprite);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->m_value, 3);
        const int shown = std::min(blocks, RepeatReport::s_defaultShown);
        EXPECT_EQ(Count(log, path.string() + ": " + c.line), shown)
          << log.substr(0, 2000);
        if (blocks > shown)
        {
          EXPECT_NE(log.find(path.string() + ": " + c.kind + ": " + std::to_string(blocks - shown) +
                             " more of these were not logged"),
                    std::string::npos)
            << log.substr(0, 2000);
        }
        EXPECT_LT(Count(log, "\n"), 20);
      }
    }
  }
}
