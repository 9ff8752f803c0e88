// Every level, space and archetype the game ships is read, written back
// and read again: the second reading gives the same objects as the first
// (the same text once written), and no shipped file has anything the
// readers skip. New content is taken in as it is added.
#include "components/GameplayFixture.h"

#include "engine/factory/Factory.h"
#include "modules/serializer/Serializer.h"
#include "modules/serializer/file/File.h"
#include "support/FileRoutes.h"
#include "types/object/Archetype.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace Framework::Testing
{
  namespace
  {
    namespace fs = std::filesystem;

    const char *const s_skipped = "cannot be read as one";

    std::string ReadAll(const fs::path &path)
    {
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }

    std::vector<fs::path> FilesOf(const char *folder, const char *extension)
    {
      std::vector<fs::path> files;
      for (const fs::directory_entry &entry : fs::directory_iterator(fs::path(QUORVIK_SOURCE_DIR) / folder))
        if (entry.is_regular_file() && entry.path().extension() == extension)
          files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      return files;
    }

    // The text the writer gives for a value of the type.
    template <typename T>
    std::string Written(const fs::path &path, T *value)
    {
      {
        File file;
        EXPECT_TRUE(TestSupport::OpenToWrite(file, path.string()));
        g_Serializer.m_depth = 0;
        GET_TYPE(T)->Serialize(&file, Variable(GET_TYPE(T), value));
      }
      return ReadAll(path);
    }
  }

  class ContentRoundTripTest : public GameplayTest
  {
  protected:
    GameplayOptions Options() const override
    {
      GameplayOptions options;
      options.m_graphics = true;
      return options;
    }

    void SetUp() override
    {
      GameplayTest::SetUp();
      m_folder = fs::temp_directory_path() / ("quorvik_content_" + std::to_string(::getpid()));
      fs::create_directories(m_folder);
    }

    void TearDown() override
    {
      std::error_code ignored;
      fs::remove_all(m_folder, ignored);
      GameplayTest::TearDown();
    }

    // The space file read, written back in full and read again; the two
    // writings are the same text. The space is gone afterwards.
    void ExpectSpaceRoundTrip(GameSpace *space, const std::string &label)
    {
      ASSERT_NE(space, nullptr) << label;
      std::string name = space->GetName();
      SaveOptions full;
      g_Serializer.m_context = &full;
      std::string first = Written(m_folder / (name + ".space"), space);
      m_engine->RemoveSpace(space);
      GameSpace *again = m_engine->m_factory.LoadSpaceFile((m_folder / (name + ".space")).string());
      ASSERT_NE(again, nullptr) << label;
      g_Serializer.m_context = &full;
      std::string second = Written(m_folder / (name + ".again"), again);
      g_Serializer.m_context = nullptr;
      m_engine->RemoveSpace(again);
      EXPECT_EQ(first, second) << label;
      EXPECT_NE(first.find("GameObject"), std::string::npos) << label;
    }

    fs::path m_folder;
  };

  TEST_F(ContentRoundTripTest, ShippedSpacesAndLevelsReadTheSameAfterTheyAreWritten)
  {
    const std::vector<fs::path> spaces = FilesOf("content/data/spaces", ".space");
    ASSERT_FALSE(spaces.empty());
    for (const fs::path &path : spaces)
    {
      ClearLog();
      ExpectSpaceRoundTrip(m_engine->m_factory.LoadSpaceFile(path.string()), path.filename().string());
      EXPECT_EQ(LogCount(s_skipped), 0) << path << "\n" << Log();
    }
    const std::vector<fs::path> levels = FilesOf("content/data/levels", ".level");
    ASSERT_FALSE(levels.empty());
    for (const fs::path &path : levels)
    {
      // A level names its spaces one a line; each is loaded in that order.
      std::vector<std::string> named;
      std::istringstream lines(ReadAll(path));
      for (std::string line; std::getline(lines, line);)
      {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (!line.empty())
          named.push_back(line);
      }
      std::vector<GameSpace *> loaded;
      ClearLog();
      m_engine->m_factory.LoadLevelFile(path.string(), [&](GameSpace *space) { loaded.push_back(space); });
      EXPECT_EQ(LogCount(s_skipped), 0) << path << "\n" << Log();
      ASSERT_EQ(loaded.size(), named.size()) << path;
      for (std::size_t i = 0; i < loaded.size(); ++i)
      {
        ASSERT_NE(loaded[i], nullptr) << path << " " << named[i];
        const std::string expected = ReadAll(fs::path(QUORVIK_SOURCE_DIR) / "content/data/spaces" / (named[i] + ".space"));
        EXPECT_EQ(expected.rfind(loaded[i]->GetName(), 0), 0u) << path << " " << named[i];
        ExpectSpaceRoundTrip(loaded[i], path.filename().string() + ": " + named[i]);
      }
    }
  }

  TEST_F(ContentRoundTripTest, ShippedArchetypesReadTheSameAfterTheyAreWritten)
  {
    const std::vector<fs::path> archetypes = FilesOf("content/data/archetypes", ".arche");
    ASSERT_FALSE(archetypes.empty());
    Factory &factory = m_engine->m_factory;
    for (const fs::path &path : archetypes)
    {
      SCOPED_TRACE(path.filename().string());
      const std::string name = path.stem().string();
      ClearLog();
      GameObject *object = factory.LoadObjectFromArchetypeFile(Space(), path.string());
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(LogCount(s_skipped), 0) << Log();
      EXPECT_EQ(object->m_archetype, name);
      // The object, as the editor saves it, read back into another object.
      const fs::path copy = m_folder / (name + ".arche");
      std::string first = Written(copy, object);
      GameObject *again = factory.LoadObjectFromArchetypeFile(Space(), copy.string());
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(Written(m_folder / (name + ".again"), again), first);
      // The cached archetype through the type's own writer and reader.
      Archetype &cached = factory.CacheArchetype(name);
      std::string archetypeText = Written(m_folder / (name + ".cached"), &cached);
      Archetype read;
      {
        File file;
        ASSERT_TRUE(TestSupport::OpenToRead(file, (m_folder / (name + ".cached")).string()));
        GET_TYPE(Archetype)->Deserialize(&file, Variable(GET_TYPE(Archetype), &read));
      }
      EXPECT_EQ(Written(m_folder / (name + ".read"), &read), archetypeText);
      EXPECT_EQ(read.m_name, cached.m_name);
    }
  }
}
