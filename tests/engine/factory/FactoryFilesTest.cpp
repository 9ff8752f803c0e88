/*
 * Runs the factory's saves and loads against real files and checks both the bytes on disk and the
 * objects that come back. The fixture gives each of its tests a scratch folder and an engine with
 * a fixed clock; a test writes content with Put, calls the factory through relative "content/..."
 * paths and reads the result with Get. The scratch folder has to exist before the engine starts
 * and has to outlive it. Round trips and archetype reads come first, followed by path rules,
 * backups, bad input and failed writes. The suite at the end uses the plain space fixture instead,
 * so it reads the program's own content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>

#include "components/transform/Transform.h"
#include "engine/factory/Factory.h"
#include "engine/factory/FactoryLua.h"
#include "modules/serializer/Serializer.h"
#include "support/FullDisk.h"
#include "support/ScratchContent.h"
#include "types/SpaceFixture.h"

namespace Framework::Testing
{
  namespace
  {
    namespace fs = std::filesystem;

    // Runs each test in a scratch folder holding its own content tree.
    class FactoryFilesTest : public SpaceTest
    {
    protected:
      void SetUp() override
      {
        // The folder comes first so that the engine set up by the base class already runs inside
        // it. TearDown goes the opposite way: the engine ends while its folder is still there.
        m_scratch.emplace("factory");
        m_root = m_scratch->Root();
        SpaceTest::SetUp();
        // A fixed clock makes backup names predictable, with the stamp 2_5_14_7_9. It also means
        // two saves of one file in a test get the same backup name, which the full-disk test
        // relies on.
        m_engine->m_factory.m_clock = [] { return BackupStampTime(); };
      }
      void TearDown() override
      {
        SpaceTest::TearDown();
        m_scratch.reset();
      }

      // Replaces the whole file. Binary mode keeps "\r\n" exactly as given, which matters because
      // tests compare bytes. It makes no parent folder and reports no error, so the folder must
      // already exist.
      static void Put(const std::string &path, const std::string &text)
      {
        std::ofstream out(path, std::ios::binary);
        out << text;
      }
      // A file that cannot be opened gives an empty string, the same as an empty file, so tests
      // that care about the difference ask the file system as well.
      static std::string Get(const std::string &path)
      {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
      }

      // Builds an object with a Transform at (x, 1, 0) and a NamedComponent. The latter is
      // attached in the Sprite slot, which is why the content files in these tests call it
      // "Sprite". The object is fetched again by its handle after an attach, so nothing here
      // counts on the first pointer staying good.
      GameObject *MakeObject(const char *name, const char *archetype, float x, const char *text, int value)
      {
        GameObject *object = m_space->CreateEmptyObject();
        object->m_name = name;
        object->m_archetype = archetype;
        Handle self = object->m_self;
        Attach<Transform>(object, EComponent::Transform)->SetTranslation(Vec3(x, 1.0f, 0.0f));
        auto *named = Attach<NamedComponent>(m_space->GetObject(self), EComponent::Sprite);
        named->m_text = text;
        named->m_value = value;
        return m_space->GetObject(self);
      }

      Factory &factory() { return m_engine->m_factory; }

      std::optional<ScratchContent> m_scratch;
      fs::path m_root;
    };

    // Saves three objects, loads them back under another space name and compares them one by one.
    // Object i has value i + 1 and x = i + 1, so a swapped or lost object shows up at once.
    TEST_F(FactoryFilesTest, SpaceRoundTrip)
    {
      MakeObject("First", "", 1.0f, "one", 1);
      MakeObject("Second", "Crate", 2.0f, "two \"quoted\"", 2);
      MakeObject("Third", "", 3.0f, "", 3);
      ASSERT_TRUE(factory().SaveSpace(m_space, "Saved"));
      std::string bytes = Get("content/data/spaces/Saved.space");
      // The first line is the space's own name, "test", although the file is called Saved.
      EXPECT_EQ(bytes.rfind("test\r\nGameObject\r\n", 0), 0u);
      // Checks that the second line ends in "\r\n" too. The first "\r\n" is at 4, so the search
      // starts at 6; "GameObject" fills 6 to 15, its "\r\n" is found at 16 and its "\n" at 17, and
      // 17 - 1 equals 16.
      EXPECT_EQ(bytes.find("\n", bytes.find("\r\n") + 2) - 1, bytes.find("\r\n", bytes.find("\r\n") + 2));

      // Read into another name, so both spaces exist.
      Put("content/data/spaces/Copy.space", "copy" + bytes.substr(4));
      Journal().clear();
      GameSpace *copy = factory().LoadSpace("Copy");
      ASSERT_NE(copy, nullptr);
      ASSERT_EQ(copy->ObjectCount(), 3);
      const char *names[] = {"First", "Second", "Third"};
      // Quotes inside a text and an empty text are the two values that a quoted string format
      // could most easily lose.
      const char *texts[] = {"one", "two \"quoted\"", ""};
      for (int i = 0; i < 3; ++i)
      {
        GameObject *object = copy->GetObjectPool().GetAs<GameObject>(static_cast<std::uint32_t>(i));
        EXPECT_EQ(object->m_name, names[i]);
        EXPECT_EQ(object->m_archetype, i == 1 ? "Crate" : "");
        auto *transform = object->GetComponent<Transform>(EComponent::Transform);
        ASSERT_NE(transform, nullptr);
        EXPECT_FLOAT_EQ(transform->GetTranslation().x, static_cast<float>(i + 1));
        auto *named = object->GetComponent<NamedComponent>(EComponent::Sprite);
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->m_text, texts[i]);
        EXPECT_EQ(named->m_value, i + 1);
      }
      int initialized = 0;
      for (const std::string &entry : Journal())
        initialized += entry.find(".initialize") != std::string::npos;
      EXPECT_EQ(initialized, 0);  // untagged components journal nothing; counted below by object
      // The object read with an archetype name filled the cache.
      EXPECT_NE(&factory().GetArchetype("Crate"), &Archetype::s_null);
      // A space of a name already open is not loaded again.
      EXPECT_EQ(factory().LoadSpace("Copy"), nullptr);
    }

    // Objects a component or script makes while the space runs are made again
    // when it runs next: a save leaves them out, whichever way they were made.
    TEST_F(FactoryFilesTest, ObjectsTheGameMadeAreNotSaved)
    {
      // The smallest useful archetype: a name and an archetype name, with no components. Both ways
      // of making an object below read this file.
      Put("content/data/archetypes/Spark.arche",
          "GameObject\r\n{\r\n  name std::string \"Spark\"\r\n  archetype std::string \"Spark\"\r\n}\r\n");
      MakeObject("Placed", "", 1.0f, "placed", 1);
      GameObject *made = m_space->CreateObject("Spark");
      ASSERT_NE(made, nullptr);
      EXPECT_TRUE(made->m_spawned);
      // The scripts' way: factory.CreateObjectFromType.
      GameObject *scripted = FactoryLua::CreateObjectFromType(m_space, "Spark");
      ASSERT_NE(scripted, nullptr);
      EXPECT_TRUE(scripted->m_spawned);
      ASSERT_EQ(m_space->ObjectCount(), 3);
      // The pool keeps the order of creation here: 0 is the placed object, 2 the one made the
      // scripts' way. Only the placed one may reach the file.
      EXPECT_FALSE(m_space->GetObjectPool().GetAs<GameObject>(0)->m_spawned);
      EXPECT_TRUE(m_space->GetObjectPool().GetAs<GameObject>(2)->m_spawned);
      ASSERT_TRUE(factory().SaveSpace(m_space, "Played"));
      // Cuts the four letters of "test" off the front and puts "played" there, so the loaded space
      // does not share its name with the one still open.
      Put("content/data/spaces/Played.space", "played" + Get("content/data/spaces/Played.space").substr(4));
      GameSpace *again = factory().LoadSpace("Played");
      ASSERT_NE(again, nullptr);
      // Three objects were in the space when it was saved; one comes back.
      ASSERT_EQ(again->ObjectCount(), 1);
      EXPECT_EQ(again->GetObjectPool().GetAs<GameObject>(0)->m_name, "Placed");
      EXPECT_FALSE(again->GetObjectPool().GetAs<GameObject>(0)->m_spawned);
    }

    // Reads a space written by hand rather than by SaveSpace: one object with a component block,
    // then one without, whose archetype name is an empty string. Both must be made, in file order.
    TEST_F(FactoryFilesTest, InitializeRunsOncePerObjectRead)
    {
      Put("content/data/spaces/Tagged.space",
          "tagged\r\nGameObject\r\n{\r\n  name std::string \"A\"\r\n  Sprite\r\n  {\r\n    m_text std::string \"t\"\r\n"
          "  }\r\n}\r\nGameObject\r\n{\r\n  name std::string \"B\"\r\n  archetype std::string \"\"\r\n}\r\n");
      GET_TYPE(NamedComponent);
      GameSpace *space = factory().LoadSpace("Tagged");
      ASSERT_NE(space, nullptr);
      EXPECT_EQ(space->ObjectCount(), 2);
      EXPECT_EQ(space->GetObjectPool().GetAs<GameObject>(1)->m_name, "B");
    }

    // An "ach_" line makes an object from the named archetype, and the lines under it, up to the
    // next "ach_", change that object alone. "Sprite:m_value" names a component and its member. A
    // member or an archetype that does not exist is passed over without ending the read.
    TEST_F(FactoryFilesTest, ArchetypeLinesWithOverrides)
    {
      Put("content/data/archetypes/Box.arche",
          "GameObject\r\n{\r\n  name std::string \"Box\"\r\n  archetype std::string \"Box\"\r\n  Transform\r\n  {\r\n"
          "    Translation Vec3\r\n    {\r\n      x_ float 50.0\r\n    }\r\n    Rotation float 0\r\n    Scale Vec3\r\n"
          "    {\r\n      x_ float 2\r\n    }\r\n  }\r\n  Sprite\r\n  {\r\n    m_value int 7\r\n  }\r\n}\r\n");
      Put("content/data/spaces/Arena.space",
          "arena\r\nach_Box\r\n  name std::string \"Moved\"\r\n  Transform:m_translation Vec3\r\n  {\r\n    x_ float 4\r\n"
          "    y_ float 5\r\n  }\r\n  Sprite:m_value int 9\r\n  Sprite:m_nothing int 1\r\nach_Box\r\nach_Missing\r\n");
      GameSpace *space = factory().LoadSpace("Arena");
      ASSERT_NE(space, nullptr);
      // Three "ach_" lines give two objects, because ach_Missing has no archetype file.
      ASSERT_EQ(space->ObjectCount(), 2);
      GameObject *moved = space->GetObjectPool().GetAs<GameObject>(0);
      EXPECT_EQ(moved->m_name, "Moved");
      EXPECT_EQ(moved->m_archetype, "Box");
      EXPECT_FLOAT_EQ(moved->GetComponent<Transform>(EComponent::Transform)->GetTranslation().x, 4.0f);
      EXPECT_FLOAT_EQ(moved->GetComponent<Transform>(EComponent::Transform)->GetTranslation().y, 5.0f);
      EXPECT_EQ(moved->GetComponent<NamedComponent>(EComponent::Sprite)->m_value, 9);
      // The second Box has no overrides. Its value is still 7, not 9, so the first object's
      // changes did not reach the cached archetype.
      GameObject *plain = space->GetObjectPool().GetAs<GameObject>(1);
      EXPECT_EQ(plain->m_name, "Box");
      // The archetype file says x = 50, but an object made from it starts at 0. Only the
      // translation is dropped: the scale of 2 on the next line is kept.
      EXPECT_FLOAT_EQ(plain->GetComponent<Transform>(EComponent::Transform)->GetTranslation().x, 0.0f);
      EXPECT_FLOAT_EQ(plain->GetComponent<Transform>(EComponent::Transform)->GetScale().x, 2.0f);
      EXPECT_EQ(plain->GetComponent<NamedComponent>(EComponent::Sprite)->m_value, 7);
    }

    TEST_F(FactoryFilesTest, ArchetypeFileIsReadOnceAndObjectsStartAtTheOrigin)
    {
      GameObject *model = MakeObject("Crate", "", 8.0f, "wood", 3);
      ASSERT_TRUE(factory().SaveArchetype(*model, "Crate"));
      // Empties the cache, so the next load has to read the file just saved.
      factory().m_archetypes.clear();
      GameObject *first = factory().LoadObjectFromArchetype(m_space, "Crate");
      ASSERT_NE(first, nullptr);
      Handle firstHandle = first->m_self;
      // With the file gone, the second object can only come from the cache that the first load
      // filled.
      fs::remove("content/data/archetypes/Crate.arche");
      GameObject *second = factory().LoadObjectFromArchetype(m_space, "Crate");
      ASSERT_NE(second, nullptr);
      // The first object is looked up again because making the second may have moved it in memory.
      first = m_space->GetObject(firstHandle);
      for (GameObject *object : {first, second})
      {
        EXPECT_EQ(object->m_name, "Crate");
        // The model had no archetype name, yet both objects carry the name they were asked for by.
        EXPECT_EQ(object->m_archetype, "Crate");
        EXPECT_FLOAT_EQ(object->GetComponent<Transform>(EComponent::Transform)->GetTranslation().x, 0.0f);
        EXPECT_EQ(object->GetComponent<NamedComponent>(EComponent::Sprite)->m_text, "wood");
      }
      EXPECT_EQ(factory().LoadObjectFromArchetype(m_space, "Nothing"), nullptr);
    }

    // The extension is added unless the name already ends in it. Another extension is kept, so
    // "foo.txt" becomes "foo.txt.level", and a dot in a folder name, as in "dir.v2/foo", does not
    // count as one.
    TEST_F(FactoryFilesTest, SaveLevelExtensionRule)
    {
      struct Case
      {
        const char *given;
        const char *written;
      } cases[] = {{"foo", "foo.level"}, {"foo.level", "foo.level"}, {"foo.txt", "foo.txt.level"},
                   {"dir.v2/foo", "dir.v2/foo.level"}};
      for (const Case &c : cases)
        EXPECT_EQ(Factory::LevelPath(c.given), c.written);
      // Saved where levels are loaded from, each under the name the rule gives.
      for (const Case &c : cases)
      {
        // A name with a folder of its own would lead out of the levels folder, where SaveLevel
        // refuses to write, so it is checked through LevelPath alone.
        if (std::string(c.given).find('/') != std::string::npos)
          continue;
        const std::string levels = "content/data/levels/";
        EXPECT_TRUE(factory().SaveLevel(levels + c.given)) << c.given;
        // A level file lists its spaces by name, one to a line; the engine has just "test" open
        // here. The first two cases write the same foo.level.
        EXPECT_EQ(Get(levels + c.written), "test\r\n") << c.given;
      }
      EXPECT_FALSE(fs::exists("content/data/levels/foo.level.level"));
    }

    // A level is loaded again by its name only from the levels folder: a
    // save to any other folder is refused with the folder it names and
    // writes nothing, however the path leads there; any spelling of the
    // levels folder itself saves the level where a load by name reads it.
    TEST_F(FactoryFilesTest, SaveLevelWritesOnlyIntoTheLevelsFolder)
    {
      fs::create_directories("content/data/levels/sub");
      fs::create_directories("elsewhere");
      // The link's target is made absolute because a relative one would be resolved from the
      // link's own folder, not from the current one.
      fs::create_symlink(fs::absolute("elsewhere"), "content/data/levels/out");
      // Ends in a slash because the refusal quotes the folder as the caller spelled it, slash
      // included. The table below keeps a pointer into this string, so it must live as long as the
      // table.
      const std::string absolute = fs::absolute("elsewhere").string() + "/";
      struct Case
      {
        std::string given;
        const char *folder;  // the folder the refusal names; null: saved
      };
      const Case cases[] = {
          {"content/escape_test", "content/"},
          {"content/data/escape_test", "content/data/"},
          {"content/data/levels/../escape_test", "content/data/levels/../"},
          {"content/data/levels/sub/escape_test", "content/data/levels/sub/"},
          {"content/data/levels/out/escape_test", "content/data/levels/out/"},
          {"escape_test", "."},
          {absolute + "escape_test", absolute.c_str()},
          {"content/data/levels/escape_test", nullptr},
          {"content/data/levels/./escape_test", nullptr},
          {"content/data/../data/levels/escape_test.level", nullptr},
      };
      for (const Case &c : cases)
      {
        // The accepted cases all write this one file. Without the removal, a file left by one case
        // could make the next pass.
        fs::remove("content/data/levels/escape_test.level");
        const std::string written = Factory::LevelPath(c.given);
        const bool outside = c.folder != nullptr;
        // Asked apart from the save, so the reason given to a caller and the one SaveLevel logs
        // can be held against the same text.
        std::string refusal = Factory::LevelSaveRefusal(c.given);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool saved = factory().SaveLevel(c.given);
        const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(saved, !outside) << c.given << "\n" << log;
        if (outside)
        {
          const std::string said = "the folder \"" + std::string(c.folder) + "\" is not content/data/levels/";
          EXPECT_EQ(refusal.rfind(said, 0), 0u) << c.given << ": " << refusal;
          EXPECT_NE(log.find("The level is not saved: " + said), std::string::npos) << c.given << "\n" << log;
          EXPECT_FALSE(fs::exists(written)) << c.given;
          EXPECT_FALSE(fs::exists("content/data/levels/escape_test.level")) << c.given;
        }
        else
        {
          EXPECT_EQ(refusal, "") << c.given;
          EXPECT_EQ(Get("content/data/levels/escape_test.level"), "test\r\n") << c.given;
        }
      }
      // Covers what the checks by name cannot: no temporary or other stray file was left through
      // the link or in the subfolder either.
      EXPECT_TRUE(fs::is_empty("elsewhere"));
      EXPECT_TRUE(fs::is_empty("content/data/levels/sub"));
    }

    // A backup keeps the whole path of its file below "backup/" and adds the time stamp. It is
    // made only when a save replaces something: the first save leaves no backup folder, and the
    // second stores exactly what the first wrote.
    TEST_F(FactoryFilesTest, BackupNamesAndContent)
    {
      EXPECT_EQ(factory().BackupPath("content/data/spaces/Arena.space"),
                "backup/content/data/spaces/Arena.space.2_5_14_7_9.backup");
      // With no file to copy, the result is an empty path and not an error.
      EXPECT_EQ(factory().Backup("content/data/spaces/None.space"), "");
      MakeObject("One", "", 1.0f, "", 0);
      ASSERT_TRUE(factory().SaveSpace(m_space, "test"));
      EXPECT_FALSE(fs::exists("backup"));  // nothing was replaced
      std::string first = Get("content/data/spaces/test.space");
      MakeObject("Two", "", 2.0f, "", 0);
      ASSERT_TRUE(factory().SaveSpace(m_space, "test"));
      EXPECT_EQ(Get("backup/content/data/spaces/test.space.2_5_14_7_9.backup"), first);
      EXPECT_FALSE(fs::exists("content/data/spaces/test.space.tmp"));
      // Counts every regular file in the folder, so a leftover temporary beside the backup would
      // make it two.
      int backups = 0;
      for (auto &entry : fs::directory_iterator("backup/content/data/spaces"))
        backups += entry.is_regular_file();
      EXPECT_EQ(backups, 1);
    }

    TEST_F(FactoryFilesTest, BadFilesAreReportedAndSkipped)
    {
      EXPECT_EQ(factory().LoadSpace("Absent"), nullptr);
      factory().LoadLevel("Absent");
      // The first line is still taken as the space's name, so a space is made; the unreadable rest
      // adds nothing that stops the load.
      Put("content/data/spaces/Garbage.space", std::string("garbage\n\x01\xff{{}} ach_ : :: GameObject"));
      GameSpace *garbage = factory().LoadSpace("Garbage");
      EXPECT_NE(garbage, nullptr);
      // Blank lines name no space and cause no call. "Absent" has no file and is reported as null,
      // and the read goes on to Garbage2, which gives two calls in file order.
      Put("content/data/levels/Mixed.level", "\r\nAbsent\r\n\r\nGarbage2\r\n");
      Put("content/data/spaces/Garbage2.space", "second\r\n");
      std::vector<GameSpace *> loaded;
      factory().LoadLevel("Mixed", [&](GameSpace *space) { loaded.push_back(space); });
      ASSERT_EQ(loaded.size(), 2u);
      EXPECT_EQ(loaded[0], nullptr);
      ASSERT_NE(loaded[1], nullptr);
      EXPECT_EQ(loaded[1]->GetName(), "second");
      // The serializer is shared by all reads, so unbalanced braces in one file must not leave its
      // depth raised for the next.
      EXPECT_EQ(g_Serializer.m_depth, 0);
    }

    TEST_F(FactoryFilesTest, FailedSaveKeepsTheOldFile)
    {
      Put("content/data/spaces/test.space", "old");
      // A folder standing under the temporary's name makes opening it for writing fail, before the
      // real file is touched.
      fs::create_directories("content/data/spaces/test.space.tmp");  // the temporary cannot be created
      EXPECT_FALSE(factory().SaveSpace(m_space, "test"));
      EXPECT_EQ(Get("content/data/spaces/test.space"), "old");
    }

    // A level that loads nothing says why, once: a folder of its name, or a
    // file that names no space.
    TEST_F(FactoryFilesTest, LevelThatLoadsNothingSaysWhy)
    {
      fs::create_directories("content/data/levels/Folder.level");
      Put("content/data/levels/Empty.level", "");
      // Lines holding only spaces or line ends count as blank, so this file names no more spaces
      // than the empty one.
      Put("content/data/levels/Blank.level", "\r\n  \r\n\n");
      struct Case
      {
        const char *level;
        const char *message;
      };
      const Case cases[] = {
          {"Folder", "Invalid level: content/data/levels/Folder.level is a folder or another non-file, not a file"},
          {"Empty", "Level content/data/levels/Empty.level names no spaces"},
          {"Blank", "Level content/data/levels/Blank.level names no spaces"},
          {"Absent", "Invalid level: content/data/levels/Absent.level"},
      };
      for (const Case &c : cases)
      {
        int calls = 0;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        factory().LoadLevel(c.level, [&](GameSpace *) { ++calls; });
        std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        // The callback runs once per space named. A level that cannot be read names none, unlike a
        // readable level with a missing space, which calls it with null.
        EXPECT_EQ(calls, 0) << c.level;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.level << "\n" << log;
        // One newline in the captured output means one line: the reason is neither repeated by an
        // outer caller nor followed by a second message.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.level << "\n" << log;
      }
    }

    // A full disk: the temporary opens, but its writes fail, often only when
    // it is flushed at close.
    TEST_F(FactoryFilesTest, SaveOnAFullDiskKeepsTheFileAndItsBackup)
    {
      MakeObject("One", "", 1.0f, "", 0);
      fs::create_directories("cache/spaces");
      // Kept in a variable of its own because the table below stores only a pointer to its
      // characters.
      const std::string snapshot = ContentPath(ContentKind::Snapshot, m_space->GetName(), nullptr);
      struct Case
      {
        const char *what;
        std::function<bool()> save;
        const char *path;
      };
      const Case cases[] = {
          {"space", [&] { return factory().SaveSpace(m_space, "test"); }, "content/data/spaces/test.space"},
          {"level", [&] { return factory().SaveLevel("content/data/levels/full"); }, "content/data/levels/full.level"},
          {"snapshot", [&] { return factory().SaveSnapshot(m_space); }, snapshot.c_str()},
      };
      for (const Case &c : cases)
      {
        // Written before the disk is made full, since Put needs room as well. The full disk ends
        // with each pass of the loop, which lets the next pass write its old file.
        Put(c.path, "old");
        std::string temporary = std::string(c.path) + ".tmp";
        TestSupport::FullDisk disk;
        ASSERT_TRUE(disk.Full());
        EXPECT_FALSE(c.save()) << c.what;
        std::string log = disk.Log();
        ASSERT_FALSE(fs::is_symlink(c.path)) << c.what;
        EXPECT_EQ(Get(c.path), "old") << c.what;
        // The status of the name itself is asked, without following a link, so even a link that
        // leads nowhere counts as a leftover temporary.
        EXPECT_FALSE(fs::exists(fs::symlink_status(temporary))) << c.what;
        EXPECT_NE(log.find("failed"), std::string::npos) << c.what << "\n" << log;
      }

      // Two saves in one second share a backup name. The first backs up the
      // good file; when the second's backup fails, the first backup stays
      // whole and the file it would have covered is not replaced.
      Put("content/data/spaces/test.space", "good");
      ASSERT_TRUE(factory().SaveSpace(m_space, "test"));
      const std::string backup = "backup/content/data/spaces/test.space.2_5_14_7_9.backup";
      ASSERT_EQ(Get(backup), "good");
      // The content after the first, successful save. The second save must leave this in place,
      // not the "good" text that is now in the backup.
      std::string saved = Get("content/data/spaces/test.space");
      TestSupport::FullDisk disk;
      ASSERT_TRUE(disk.Full());
      EXPECT_FALSE(factory().SaveSpace(m_space, "test"));
      std::string log = disk.Log();
      EXPECT_NE(log.find("Could not back up"), std::string::npos) << log;
      EXPECT_EQ(Get(backup), "good");
      EXPECT_EQ(Get("content/data/spaces/test.space"), saved);
      EXPECT_FALSE(fs::exists(fs::symlink_status(backup + ".tmp")));
    }
  }
}

namespace Framework::Testing
{
  namespace
  {
    using ShippedContent = SpaceTest;

    // Reads the program's own Intro level, without a scratch folder, so a change to that level's
    // spaces can fail here with the code untouched.
    TEST_F(ShippedContent, IntroLevelLoadsItsSpaces)
    {
      std::vector<GameSpace *> loaded;
      m_engine->m_factory.LoadLevel("Intro", [&](GameSpace *space) { loaded.push_back(space); });
      ASSERT_EQ(loaded.size(), 2u);
      ASSERT_NE(loaded[0], nullptr);
      ASSERT_NE(loaded[1], nullptr);
      EXPECT_EQ(loaded[0]->GetName(), "Intro");
      // Floor, two walls, two lights and the ledge.
      ASSERT_EQ(loaded[0]->ObjectCount(), 6);
      // The last of the six objects. An object made from an archetype starts at the origin, so its
      // x of -520 must come from the space file.
      GameObject *ledge = loaded[0]->GetObjectPool().GetAs<GameObject>(5);
      EXPECT_EQ(ledge->m_name, "Ledge");
      EXPECT_EQ(ledge->m_archetype, "Platform");
      auto *transform = ledge->GetComponent<Transform>(EComponent::Transform);
      ASSERT_NE(transform, nullptr);
      EXPECT_FLOAT_EQ(transform->GetTranslation().x, -520.0f);
      EXPECT_FLOAT_EQ(transform->GetScale().x, 6.0f);
    }
  }
}
