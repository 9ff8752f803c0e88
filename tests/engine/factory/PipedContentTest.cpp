// A pipe where a level, space or archetype file is read (a level pack can
// carry one) is refused at once with its line: no read waits for a writer.
// The pipe's watchdog ends a read that waits after minutes, so a reader
// that blocks fails here instead of hanging the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>

#include "engine/factory/Factory.h"
#include "support/PipeContentFile.h"
#include "support/ScratchContent.h"
#include "types/SpaceFixture.h"
#include "types/space/GameSpace.h"

namespace Framework::Testing
{
  namespace
  {
    namespace fs = std::filesystem;

    struct PipeCase
    {
      const char *name;
      const char *file;  // the pipe, in the scratch game folder
      std::function<bool(Engine &)> read;  // true when something was loaded
    };

    class PipedContent : public SpaceTest, public testing::WithParamInterface<PipeCase>
    {
    protected:
      void SetUp() override
      {
        m_scratch.emplace("piped");
        m_root = m_scratch->Root();
        SpaceTest::SetUp();
      }
      void TearDown() override
      {
        SpaceTest::TearDown();
        m_scratch.reset();
      }

      std::optional<ScratchContent> m_scratch;
      fs::path m_root;
    };

    const PipeCase kPipeCases[] = {
      {"Space", "content/data/spaces/Piped.space",
       [](Engine &engine) { return engine.m_factory.LoadSpace("Piped") != nullptr; }},
      {"Level", "content/data/levels/Piped.level",
       [](Engine &engine) {
         const std::size_t before = engine.GetSpaces().size();
         engine.m_factory.LoadLevel("Piped");
         return engine.GetSpaces().size() != before;
       }},
      {"Archetype", "content/data/archetypes/Piped.arche",
       [](Engine &engine) {
         GameSpace *space = engine.GetSpaces().front();
         return engine.m_factory.LoadObjectFromArchetype(space, "Piped") != nullptr;
       }},
    };

    void PrintTo(const PipeCase &c, std::ostream *out) { *out << c.name; }

    TEST_P(PipedContent, IsRefusedWithoutWaitingForAWriter)
    {
      const PipeCase &c = GetParam();
      TestSupport::PipeContentFile pipe(c.file);
      ASSERT_TRUE(pipe.Made());
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const bool loaded = c.read(*m_engine);
      const bool waited = pipe.Done();
      const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      EXPECT_FALSE(waited) << "the read waited for a writer\n" << log;
      EXPECT_FALSE(loaded) << log;
      EXPECT_NE(log.find("is a folder or another non-file"), std::string::npos) << log;
    }

    INSTANTIATE_TEST_SUITE_P(Files, PipedContent, testing::ValuesIn(kPipeCases),
                             [](const testing::TestParamInfo<PipeCase> &info) { return info.param.name; });
  }
}
