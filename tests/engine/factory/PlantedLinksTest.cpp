// A level pack or a checkout can carry links where a save puts its
// temporaries, its backup or its file. Whichever route saves, the save writes
// new files of its own: what the links name outside the content folder is
// left as it was, and the content files are files with the new content.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "components/transform/Transform.h"
#include "engine/factory/Factory.h"
#include "support/ScratchContent.h"
#include "types/SpaceFixture.h"
#include "types/space/GameSpace.h"

namespace Framework::Testing
{
  namespace
  {
    namespace fs = std::filesystem;

    // The text of each planted target. Finding it unchanged proves that no save wrote through a
    // link, and it is also what the backup must hold when the saved file was itself a link.
    const char *const kOutside = "outside secret, never to be written";
    // The name holds only with the fixed clock set in SetUp; a link has to be planted at the exact
    // path before the save works it out.
    const char *const kBackup = "backup/content/data/spaces/test.space.2_5_14_7_9.backup";

    // Runs in a game folder below the scratch root, with an "outside" folder that the planted
    // links lead to. The space holds one object with a Transform, so each route has something to
    // write.
    class PlantedLinks : public SpaceTest
    {
    protected:
      void SetUp() override
      {
        m_scratch.emplace("links", "game");
        m_root = m_scratch->Root();
        fs::create_directories(m_root / "outside");
        SpaceTest::SetUp();
        m_engine->m_factory.m_clock = [] { return BackupStampTime(); };
        GameObject *object = m_space->CreateEmptyObject();
        object->m_name = "Saved";
        object->m_archetype = "Crate";
        Handle self = object->m_self;
        auto *transform = static_cast<Transform *>(m_space->CreateComponent(EComponent::Transform));
        m_space->GetObject(self)->AddComponent(transform);
      }
      void TearDown() override
      {
        SpaceTest::TearDown();
        m_scratch.reset();
      }

      // A link at `at` (relative to the game folder) to a new file outside it.
      void Plant(const std::string &at)
      {
        // Numbered by the targets made so far. The list is never emptied between cases, so names
        // do not repeat and each case also checks the targets of the earlier ones.
        const fs::path target = m_root / "outside" / ("target" + std::to_string(m_targets.size()));
        std::ofstream(target, std::ios::binary) << kOutside;
        // The backup folders do not exist until a backup is made, so planting a link there has to
        // create them.
        fs::create_directories(fs::path(at).parent_path());
        fs::create_symlink(target, at);
        m_targets.push_back(target);
      }

      // Opening follows links, so the text alone cannot tell a file from a link to one; the test
      // asks for the type of the name separately.
      static std::string Get(const std::string &path)
      {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
      }

      std::optional<ScratchContent> m_scratch;
      fs::path m_root;
      std::vector<fs::path> m_targets;
    };

    TEST_F(PlantedLinks, NoSaveWritesThroughThem)
    {
      struct Case
      {
        const char *route;
        std::vector<std::string> planted;  // links, relative to the game folder
        std::function<bool()> save;
        // Files the save must leave as files holding what it wrote, and the
        // text they hold.
        std::vector<std::pair<std::string, std::string>> written;
      };
      const std::string space = "content/data/spaces/test.space";
      // Saving a level also saves the space open in it, so that route has two temporaries and two
      // files to check.
      const std::string level = "content/data/levels/Evil.level";
      const std::string scratch = "content/data/spaces/temp_space.space";
      const std::string archetype = "content/data/archetypes/Crate.arche";
      const std::vector<Case> cases = {
        {"SaveSpace: its temporary",
         {space + ".tmp"},
         [this] { return m_engine->m_factory.SaveSpace(m_space, "test"); },
         {{space, "test\r\n"}}},
        {"SaveLevel: the level's temporary and its space's",
         {level + ".tmp", space + ".tmp"},
         [this] { return m_engine->m_factory.SaveLevel("content/data/levels/Evil"); },
         {{level, "test\r\n"}, {space, "test\r\n"}}},
        {"SaveSpace: the backup's temporary",
         {std::string(kBackup) + ".tmp"},
         [&] {
           // Written inside the step because the folders are wiped before each case. Without an
           // old file there would be nothing to back up, and the planted link would never be met.
           std::ofstream(space, std::ios::binary) << "test\r\nthe old file\r\n";
           return m_engine->m_factory.SaveSpace(m_space, "test");
         },
         {{space, "test\r\n"}, {kBackup, "test\r\nthe old file\r\n"}}},
        {"SaveSpace: the backup itself and the file itself",
         {kBackup, space},
         [this] { return m_engine->m_factory.SaveSpace(m_space, "test"); },
         // The file was the link: its backup holds what the link showed.
         {{space, "test\r\n"}, {kBackup, kOutside}}},
        {"GameSpace:MakeCopy: the scratch file's temporary",
         {scratch + ".tmp"},
         [this] { return m_space->MakeCopy(nullptr) != nullptr; },
         {{scratch, "test\r\n"}}},
        {"SaveArchetype: its temporary",
         {archetype + ".tmp"},
         [this] {
           // Index 0 is the object made in SetUp, the only one in this space.
           GameObject *object = m_space->GetObjectPool().GetAs<GameObject>(0);
           return m_engine->m_factory.SaveArchetype(*object, "Crate");
         },
         {{archetype, "GameObject\r\n"}}},
      };
      for (const Case &c : cases)
      {
        // Each case starts from empty folders: making a link fails where a name is already taken,
        // and an old file would cause a backup the case does not expect. Removing a tree removes
        // the links in it, not what they point to, so the targets survive to be checked.
        fs::remove_all("content/data/spaces");
        fs::remove_all("content/data/levels");
        fs::remove_all("content/data/archetypes");
        fs::remove_all("backup");
        fs::create_directories("content/data/spaces");
        fs::create_directories("content/data/levels");
        fs::create_directories("content/data/archetypes");
        for (const std::string &at : c.planted)
          Plant(at);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool saved = c.save();
        const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_TRUE(saved) << c.route << "\n" << log;
        // Goes over all targets so far, so a late write through an earlier case's link would be
        // seen too.
        for (const fs::path &target : m_targets)
          EXPECT_EQ(Get(target.string()), kOutside) << c.route << ": " << target;
        for (const auto &[file, starts] : c.written)
        {
          // The name's own type is asked, not that of a link's target: a link left in place would
          // otherwise pass as a regular file.
          EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << c.route << ": " << file << " is no file";
          EXPECT_EQ(Get(file).rfind(starts, 0), 0u) << c.route << ": " << file << " holds\n" << Get(file);
        }
        for (const std::string &at : c.planted)
        {
          // Only temporaries must be gone afterwards; a link planted at the file or at its backup
          // is replaced by a real file, checked above. The length test keeps size() - 4 from
          // wrapping round on a short name.
          if (at.size() > 4 && at.compare(at.size() - 4, 4, ".tmp") == 0)
          {
            EXPECT_FALSE(fs::exists(fs::symlink_status(at))) << c.route << ": " << at << " is left";
          }
        }
      }
    }
  }
}
