// A designer's one mistake in a hook raises on every frame. Whichever way the
// engine calls the script, the same error is written a few times and then
// counted, the count is written while it goes on and at the end, and a
// different error is written at once: the log is not buried.
#include "modules/lua/LuaEngineFixture.h"

#include "engine/debug/RepeatReport.h"
#include "engine/debug/RepeatedLines.h"

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include "support/ScratchContent.h"
#include "support/TextCount.h"

namespace Framework
{
  namespace
  {
    struct FailingHook
    {
      const char *name;
      // Raises "broken every frame" on each call, and "broken once" on the
      // 400th instead.
      const char *script;
      // Mends it.
      const char *mend;
    };

    void PrintTo(const FailingHook &c, std::ostream *out) { *out << c.name; }

    const FailingHook s_hooks[] = {
      {"AHookHandler",
       "local calls = 0\n"
       "hook.Add('LogicUpdate', 'broken', function()\n"
       "  calls = calls + 1\n"
       "  if calls == 400 then error('broken once') end\n"
       "  error('broken every frame')\n"
       "end)\n",
       "hook.Remove('LogicUpdate', 'broken')"},
      {"GuiUpdate",
       "local calls = 0\n"
       "function gui.Update()\n"
       "  calls = calls + 1\n"
       "  if calls == 400 then error('broken once') end\n"
       "  error('broken every frame')\n"
       "end\n",
       "function gui.Update() end"},
    };

    class RepeatedScriptErrorsOfFrames : public LuaEngineTest
    {
    protected:
      std::string Frames(int count)
      {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        for (int i = 0; i < count; ++i)
          Frame();
        std::string out = testing::internal::GetCapturedStdout();
        return out + testing::internal::GetCapturedStderr();
      }
    };

    class RepeatedScriptErrors : public RepeatedScriptErrorsOfFrames, public testing::WithParamInterface<FailingHook>
    {
    };

    INSTANTIATE_TEST_SUITE_P(Routes, RepeatedScriptErrors, testing::ValuesIn(s_hooks),
                             [](const testing::TestParamInfo<FailingHook> &info) { return info.param.name; });

    TEST_P(RepeatedScriptErrors, AHookFailingEveryFrameIsCountedNotWrittenEachTime)
    {
      ASSERT_EQ(Run(GetParam().script), "");
      const std::string before = Frames(399);
      const std::string once = Frames(1);
      const std::string after = Frames(210);
      const std::string run = before + once + after;

      const int shown = RepeatReport::s_defaultShown;
      EXPECT_EQ(TestSupport::CountOf(run, "broken every frame\n"), static_cast<std::size_t>(shown)) << run.substr(0, 4000);
      // The different error is written in the frame it is raised.
      EXPECT_EQ(TestSupport::CountOf(once, "broken once\n"), 1u) << once;
      EXPECT_NE(once.find("Lua error: "), std::string::npos) << once;
      // While it goes on, the count is written every few seconds of frames.
      EXPECT_EQ(TestSupport::CountOf(run, "broken every frame: "), static_cast<std::size_t>(610 / RepeatedLines::s_summaryFrames))
          << run.substr(0, 4000);
      EXPECT_EQ(TestSupport::CountOf(run, "more of these were not logged so far, and they go on"), 610 / RepeatedLines::s_summaryFrames)
          << run.substr(0, 4000);
      EXPECT_LT(TestSupport::CountOf(run, "\n"), 20u) << run.substr(0, 4000);

      // Once it stops, the rest of the count.
      ASSERT_EQ(Run(GetParam().mend), "");
      const std::string end = Frames(static_cast<int>(RepeatedLines::s_quietFrames));
      EXPECT_EQ(TestSupport::CountOf(end, "broken every frame: "), 1u) << end;
      EXPECT_NE(end.find(" more of these were not logged\n"), std::string::npos) << end;
      EXPECT_EQ(TestSupport::CountOf(end, "\n"), 1u) << end;
    }

    // A level change writes what is held back before the next level starts:
    // the count of the error the hook raised on every frame comes before the
    // next level's "Level ... entered", not seconds later in the new level's
    // frames, where it would read as the new level's.
    TEST_P(RepeatedScriptErrors, ALevelChangeWritesTheCountBeforeTheNextLevelIsEntered)
    {
      // The scripts were read from the repository; the levels are the test's own.
      Testing::ScratchContent content("repeated_errors");
      for (const char *level : {"Before", "After"})
      {
        const std::string space = std::string(level) + "Space";
        std::ofstream("content/data/levels/" + std::string(level) + ".level", std::ios::binary) << space << "\r\n";
        std::ofstream("content/data/spaces/" + space + ".space", std::ios::binary) << space << "\r\n";
      }
      m_engine->ChangeLevel("Before");
      const std::string first = Frames(1);
      ASSERT_NE(first.find("Level Before entered"), std::string::npos) << first;

      ASSERT_EQ(Run(GetParam().script), "");
      // More than are written, and fewer frames than any count is written after.
      constexpr int raised = RepeatReport::s_defaultShown + 10;
      static_assert(raised < static_cast<int>(RepeatedLines::s_summaryFrames));
      const std::string before = Frames(raised);
      EXPECT_EQ(TestSupport::CountOf(before, "broken every frame\n"), static_cast<std::size_t>(RepeatReport::s_defaultShown))
          << before.substr(0, 4000);
      EXPECT_EQ(TestSupport::CountOf(before, "more of these were not logged"), 0u) << before.substr(0, 4000);

      ASSERT_EQ(Run("engine.ChangeLevel('After')"), "");
      const std::string change = Frames(1);
      const std::size_t entered = change.find("Level After entered");
      ASSERT_NE(entered, std::string::npos) << change.substr(0, 4000);
      const std::size_t counted = change.find(" more of these were not logged\n");
      ASSERT_NE(counted, std::string::npos) << change.substr(0, 4000);
      EXPECT_LT(counted, entered) << change.substr(0, 4000);
      // The count is the error's own line.
      const std::size_t previous = change.rfind('\n', counted);
      const std::size_t lineStart = previous == std::string::npos ? 0 : previous + 1;
      EXPECT_NE(change.substr(lineStart, counted - lineStart).find("broken every frame: "), std::string::npos)
          << change.substr(0, 4000);
    }
  }
}

namespace Framework
{
  namespace
  {
    // Twenty handlers of one broken script, each naming its own object,
    // raise on every frame; another handler raises once, later. Its error is
    // written in full within a count period of frames, though the twenty
    // outnumber the texts a kind tells apart at once; each handler's own
    // message is written the first few times and then counted.
    TEST_F(RepeatedScriptErrorsOfFrames, ANewErrorIsWrittenBehindTwentyHandlersFailingEveryFrame)
    {
      const char *names[] = {"spider", "bat",   "rat",   "snake", "wolf",  "crow",  "slime",
                             "ghost",  "golem", "troll", "imp",   "wisp",  "boar",  "moth",
                             "crab",   "eel",   "toad",  "lynx",  "viper", "hound"};
      std::string script = "local names = {";
      for (const char *name : names)
        script += std::string("'") + name + "', ";
      script += "}\n"
                "for _, name in ipairs(names) do\n"
                "  hook.Add('LogicUpdate', 'enemy ' .. name,\n"
                "           function() error('enemy ' .. name .. ' has no target') end)\n"
                "end\n"
                "local calls = 0\n"
                "hook.Add('LogicUpdate', 'weapon', function()\n"
                "  calls = calls + 1\n"
                "  if calls == 100 then error('weapon has no ammunition') end\n"
                "end)\n";
      ASSERT_EQ(Run(script), "");
      const std::string before = Frames(99);
      const std::string after = Frames(static_cast<int>(RepeatedLines::s_summaryFrames) + 1);
      const std::string run = before + after;

      EXPECT_EQ(TestSupport::CountOf(before, "weapon has no ammunition"), 0u);
      EXPECT_EQ(TestSupport::CountOf(after, "weapon has no ammunition"), 1u) << after.substr(0, 6000);
      EXPECT_NE(after.find("Lua error: hook LogicUpdate (weapon): "), std::string::npos) << after.substr(0, 6000);
      const int shown = RepeatReport::s_defaultShown;
      for (const char *name : names)
      {
        const std::string line = std::string("enemy ") + name + " has no target\n";
        EXPECT_GE(TestSupport::CountOf(run, line), 1u) << name;
        EXPECT_LE(TestSupport::CountOf(run, line), static_cast<std::size_t>(shown)) << name;
      }
      // Each handler's few lines, the one-off, and a count a handler (or
      // one for several) now and then.
      const std::size_t handlers = std::size(names);
      EXPECT_LE(TestSupport::CountOf(run, "\n"), handlers * shown + 1 + 2 * (handlers + 2)) << run.substr(0, 6000);

      // Quit: the rest of the counts, one line each.
      testing::internal::CaptureStdout();
      m_engine->m_repeatedLines.SummarizeAll();
      const std::string end = testing::internal::GetCapturedStdout();
      EXPECT_LE(TestSupport::CountOf(end, "\n"), handlers + 2) << end;
      EXPECT_EQ(TestSupport::CountOf(end, "\n"), TestSupport::CountOf(end, "more of these were not logged\n")) << end;
    }
  }
}
