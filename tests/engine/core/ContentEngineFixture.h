#pragma once

#include "modules/lua/LuaEngineFixture.h"
#include "systems/editor/TempContent.h"
#include "types/space/GameSpace.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include "support/TextCount.h"

namespace Framework
{
  // The engine of LuaEngineTest with a content folder of the test's own (the
  // scripts are still read from the repository), and the log of a step.
  class ContentEngineTest : public LuaEngineTest
  {
  protected:
    void SetUp() override
    {
      LuaEngineTest::SetUp();
      m_content.emplace();
    }
    void TearDown() override
    {
      if (!m_shutDown)
        m_engine->Shutdown();
      delete m_engine;
      m_content.reset();
    }

    std::string Logged(const std::function<void()> &step)
    {
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      step();
      std::string out = testing::internal::GetCapturedStdout();
      return out + testing::internal::GetCapturedStderr();
    }

    std::set<std::string> SpaceNamesNow() const
    {
      std::set<std::string> names;
      for (GameSpace *space : m_engine->GetSpaces())
        names.insert(space->GetName());
      return names;
    }

    // Every space gone, by the scripts' own route.
    void WipeSpaces()
    {
      Run("engine.Wipe()");
      Frame();
      ASSERT_TRUE(m_engine->GetSpaces().empty());
    }

    static std::size_t Count(const std::string &text, const std::string &what) { return TestSupport::CountOf(text, what); }

    std::optional<Testing::TempContent> m_content;
    bool m_shutDown = false;
  };
}
