// A designer's one mistake in a hook raises on every frame. Whichever way the
// engine calls the script, the same error is written a few times and then
// counted, the count is written while it goes on and at the end, and a
// different error is written at once: the log is not buried.
#include "modules/lua/LuaEngineFixture.h"

#include "engine/debug/RepeatReport.h"
#include "engine/debug/RepeatedLines.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>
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

    // The count lines of the error raised on the fifth line of the chunk of
    // either script below: they name the place.
    std::size_t CountLinesOfTheLine(const std::string &log)
    {
      const std::string place = "...\"]:5: ";
      return TestSupport::CountOf(log, place) - TestSupport::CountOf(log, place + "broken");
    }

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
      // The count names the place: the line that raises it.
      EXPECT_EQ(CountLinesOfTheLine(run), static_cast<std::size_t>(610 / RepeatedLines::s_summaryFrames))
          << run.substr(0, 4000);
      EXPECT_EQ(TestSupport::CountOf(run, "more of these were not logged so far, and they go on"), 610 / RepeatedLines::s_summaryFrames)
          << run.substr(0, 4000);
      EXPECT_LT(TestSupport::CountOf(run, "\n"), 20u) << run.substr(0, 4000);

      // Once it stops, the rest of the count.
      ASSERT_EQ(Run(GetParam().mend), "");
      const std::string end = Frames(static_cast<int>(RepeatedLines::s_quietFrames));
      EXPECT_EQ(CountLinesOfTheLine(end), 1u) << end;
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
      EXPECT_EQ(CountLinesOfTheLine(change.substr(lineStart, counted - lineStart)), 1u)
          << change.substr(0, 4000);
    }
  }
}

namespace Framework
{
  namespace
  {
    // A flood of failing places, each failing on every frame, and written
    // as the chunk "floods.lua", a place a line.
    struct PlaceFlood
    {
      const char *name;
      // The script, and the places it fails at, as the log names them.
      std::string (*script)();
      std::vector<std::string> (*places)();
    };

    void PrintTo(const PlaceFlood &c, std::ostream *out) { *out << c.name; }

    std::string Handlers(int count, const char *body)
    {
      std::string script;
      for (int i = 1; i <= count; ++i)
      {
        std::string line = body;
        for (std::size_t at = line.find('#'); at != std::string::npos; at = line.find('#'))
          line.replace(at, 1, std::to_string(i));
        script += "hook.Add('LogicUpdate', 'place " + std::to_string(i) + "', function() " + line + " end)\n";
      }
      return script;
    }

    std::vector<std::string> Lines(int count)
    {
      std::vector<std::string> places;
      for (int i = 1; i <= count; ++i)
        places.push_back("floods.lua:" + std::to_string(i));
      return places;
    }

    const PlaceFlood s_placeFloods[] = {
      {"TwentyHandlersWithTheirOwnMessages", [] { return Handlers(20, "error('enemy # has no target')"); },
       [] { return Lines(20); }},
      {"ThirtyHooksRaisingAddresses", [] { return Handlers(30, "error('bad state ' .. tostring({}))"); },
       [] { return Lines(30); }},
      {"OneHookWithChangingWords",
       [] {
         return std::string("local n = 0 hook.Add('LogicUpdate', 'words', function() n = n + 1 local w, k = '', n "
                            "repeat w = w .. string.char(97 + k % 26) k = math.floor(k / 26) until k == 0 "
                            "error('no field ' .. w) end)\n");
       },
       [] { return Lines(1); }},
      {"SixteenConstantErrors", [] { return Handlers(16, "error('constant error #')"); }, [] { return Lines(16); }},
      // With no position in the text, a handler is known by its event and id.
      {"TwentyHandlersRaisingWithoutAPosition",
       [] { return Handlers(20, "error('lost ' .. tostring({}), 0)"); },
       [] {
         std::vector<std::string> places;
         for (int i = 1; i <= 20; ++i)
           places.push_back("hook LogicUpdate (place " + std::to_string(i) + ")");
         return places;
       }},
    };

    // Another script, through other routes: a gui.Update that fails on every
    // frame from the 100th (the engine's own message handler sees it), and a
    // hook that reports twice in the 150th frame (a report of no position,
    // known by the line that makes it).
    const char *const kOtherPlaces = "local frames = 0\n"
                                     "function gui.Update()\n"
                                     "  frames = frames + 1\n"
                                     "  if frames >= 100 then error('radar lost target ' .. frames) end\n"
                                     "end\n"
                                     "local calls = 0\n"
                                     "hook.Add('LogicUpdate', 'shield', function()\n"
                                     "  calls = calls + 1\n"
                                     "  for i = 1, calls == 150 and 2 or 0 do engine.LogError('shield broke: ' .. i) end\n"
                                     "end)\n";

    // A place's count lines ("Lua error: PLACE: N more of these were not
    // logged") summed, and its other lines.
    struct PlaceLines
    {
      int counted = 0;
      int countLines = 0;
      int written = 0;
    };

    PlaceLines LinesOf(const std::string &log, const std::string &place)
    {
      PlaceLines lines;
      const std::string count = "Lua error: " + place + ": ";
      std::size_t at = 0;
      while (at < log.size())
      {
        std::size_t end = log.find('\n', at);
        end = end == std::string::npos ? log.size() : end;
        const std::string line = log.substr(at, end - at);
        at = end + 1;
        const std::size_t named = line.find(count);
        const std::size_t more = line.find(" more of these were not logged");
        if (named != std::string::npos && more != std::string::npos)
        {
          ++lines.countLines;
          lines.counted += std::stoi(line.substr(named + count.size()));
        }
        else if (line.find(place + ": ") != std::string::npos)
          ++lines.written;
      }
      return lines;
    }

    class RepeatedErrorsOfPlaces : public RepeatedScriptErrorsOfFrames, public testing::WithParamInterface<PlaceFlood>
    {
    };

    INSTANTIATE_TEST_SUITE_P(Floods, RepeatedErrorsOfPlaces, testing::ValuesIn(s_placeFloods),
                             [](const testing::TestParamInfo<PlaceFlood> &info) { return info.param.name; });

    // Behind every flood, another place's error is written in the frame it
    // first comes, and so is a one-off; every place is written its first few
    // times and then counted, whatever its messages say; every count is
    // exact (the flood's places that came in one frame past the frame's room
    // for new places are counted with the others until they have room); and
    // the lines stay bounded.
    TEST_P(RepeatedErrorsOfPlaces, AnotherPlacesErrorIsWrittenInTheFrameItComes)
    {
      const PlaceFlood &flood = GetParam();
      auto chunk = [](const std::string &code, const char *name) {
        return "assert(load([==[" + code + "]==], '@" + name + "'))()";
      };
      ASSERT_EQ(Run(chunk(flood.script(), "floods.lua")), "");
      ASSERT_EQ(Run(chunk(kOtherPlaces, "other.lua")), "");
      const int frames = 400;
      const std::string before = Frames(99);
      const std::string starts = Frames(1);
      const std::string between = Frames(49);
      const std::string once = Frames(1);
      const std::string after = Frames(frames - 150);
      testing::internal::CaptureStdout();
      m_engine->m_repeatedLines.SummarizeAll();
      const std::string end = testing::internal::GetCapturedStdout();
      const std::string run = before + starts + between + once + after + end;

      EXPECT_EQ(TestSupport::CountOf(before, "radar lost target"), 0u);
      EXPECT_EQ(TestSupport::CountOf(starts, "other.lua:4: radar lost target 100\n"), 1u) << starts;
      EXPECT_EQ(TestSupport::CountOf(once, "Lua error: shield broke: "), 2u) << once;
      EXPECT_EQ(TestSupport::CountOf(run, "Lua error: shield broke: "), 2u);

      const int shown = RepeatReport::s_defaultShown;
      const std::vector<std::string> places = flood.places();
      auto linesOf = [&](const std::string &place, int calls) {
        SCOPED_TRACE(place);
        const PlaceLines lines = LinesOf(run, place);
        EXPECT_EQ(lines.written, std::min(calls, shown));
        // While it goes on a count every period, and the rest at the end.
        EXPECT_LE(lines.countLines, frames / static_cast<int>(RepeatedLines::s_summaryFrames) + 1);
        return lines.written + lines.counted;
      };
      int flooded = 0;
      for (const std::string &place : places)
        flooded += linesOf(place, frames);
      const int others = LinesOf(run, "Lua error (of others)").counted;
      EXPECT_EQ(flooded + others, frames * static_cast<int>(places.size())) << run.substr(0, 6000);
      EXPECT_EQ(linesOf("other.lua:4", frames - 99), frames - 99) << run.substr(0, 6000);

      // Bounded: each place's few lines and a count of it a period, the
      // other places' lines, and their counts.
      const std::size_t periods = frames / RepeatedLines::s_summaryFrames + 1;
      const std::size_t bound = (places.size() + 1) * (shown + periods) + 2;
      EXPECT_LE(TestSupport::CountOf(run, "\n"), bound) << run.substr(0, 6000);
    }

    // A million chunks of their own names, all reporting in one frame: each
    // is a new place, so the count writes a frame's new places and one count
    // for the rest, keeps no more places than it holds, and still writes the
    // next frame's new error.
    TEST_F(RepeatedScriptErrorsOfFrames, AMillionChunksFailingInOneFrameKeepAndWriteLittle)
    {
      const std::size_t tracked = m_engine->m_repeatedLines.Tracked();
      const std::string run = Run("for i = 1, 1000000 do\n"
                                  "  load('engine.LogError(\"x\")', '=chunk' .. i)()\n"
                                  "end\n"
                                  "local calls = 0\n"
                                  "hook.Add('LogicUpdate', 'after', function()\n"
                                  "  calls = calls + 1\n"
                                  "  if calls == 2 then error('an error after the chunks') end\n"
                                  "end)\n");
      EXPECT_EQ(TestSupport::CountOf(run, "Lua error: x\n"), static_cast<std::size_t>(RepeatedLines::s_newPerFrame))
          << run.substr(0, 4000);
      EXPECT_LE(m_engine->m_repeatedLines.Tracked(), tracked + RepeatedLines::s_placesPerKind);
      // The next frame's new error is written.
      const std::string next = Frames(2);
      EXPECT_EQ(TestSupport::CountOf(next, "an error after the chunks\n"), 1u) << next;
      testing::internal::CaptureStdout();
      m_engine->m_repeatedLines.SummarizeAll();
      const std::string end = testing::internal::GetCapturedStdout();
      EXPECT_NE(end.find("Lua error (of others): " + std::to_string(1000000 - RepeatedLines::s_newPerFrame) +
                         " more of these were not logged\n"),
                std::string::npos)
          << end;
      EXPECT_LE(TestSupport::CountOf(end, "\n"), 3u) << end;
    }
  }
}
