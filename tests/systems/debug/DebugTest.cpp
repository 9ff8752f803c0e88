/*
 * Checks the debug display at three depths: static functions that build text, timing rows and a
 * position are called directly, key handling is driven through an InputManager's arrays without a
 * window, and the drawn overlay is read back from a running engine as pixels. The pixel tests
 * mostly set the Debug object's flags themselves, run Frame() and count lit pixels in boxes
 * measured from the viewport, so a count is valid only for the last frame read back. g_DebugKeys,
 * g_EditorMode and g_WindowActive are globals shared by the tests, so those that depend on one set
 * it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "renderer/RenderContext.h"
#include "systems/audio/AudioDebugData.h"
#include "systems/debug/Debug.h"
#include "systems/gamelogic/GameLogic.h"
#include "systems/graphics/VantorGraphics.h"
#include "systems/graphics/WindowPicture.h"
#include "systems/input/GamePadInput.h"
#include "systems/input/InputManager.h"
#include "systems/physics/PhysicsDebugData.h"
#include "support/StatisticsAway.h"

using namespace Framework;
using Framework::Testing::Pixel;

namespace
{
  // Windows virtual-key codes, where Fn is 111 + n: F2 is 113 and F11 is 122. Press uses them as
  // indexes into the key arrays, so each must stay below s_keyCount.
  constexpr unsigned F2 = 113, F3 = 114, F6 = 117, F7 = 118, F9 = 120, F11 = 122;

  // Holds the switch on for a scope, so that a test that returns early still turns it off for the
  // tests after it. It ends at false, not at the value it found.
  struct DebugKeysOn
  {
    DebugKeysOn() { g_DebugKeys = true; }
    ~DebugKeysOn() { g_DebugKeys = false; }
  };

  // The input manager's key arrays, with one key just pressed.
  void Press(InputManager &input, unsigned key)
  {
    // Both arrays are cleared first, so the key goes from up to down and no earlier key stays
    // held. This also makes a second Press of the same key count as a new press without a release
    // in between.
    for (int i = 0; i < InputManager::s_keyCount; ++i)
      input.m_keysPrevious[i] = input.m_keysCurrent[i] = 0;
    input.m_keysCurrent[key] = 1;
  }
}

TEST(DebugText, NumbersAreCutToFourCharacters)
{
  // The text is cut, not rounded: 59.999998 gives 59.9 and never 60.0. The sign and the point use
  // up places too, so -0.5 keeps one decimal and 1234.5 loses its point altogether.
  struct Case
  {
    double value;
    const char *text;
  } cases[] = {{59.999998, "59.9"}, {60.0, "60.0"}, {0.0, "0.00"}, {1234.5, "1234"}, {7.25, "7.25"}, {-0.5, "-0.5"}};
  for (const Case &c : cases)
    EXPECT_EQ(Debug::Cut4(c.value), c.text) << c.value;
  EXPECT_EQ(Debug::FrameRateText(60.0f), "Current FPS: 60.0\n");
  EXPECT_EQ(Debug::FrameRateText(59.999998f), "Current FPS: 59.9\n");
  EXPECT_EQ(Debug::FormatFixed(1.5), "1.500000");
  EXPECT_EQ(Debug::FormatUnsigned(42), "42");
}

TEST(DebugText, PagesReadTheStatisticsRecords)
{
  AudioDebugData audio;
  audio.m_bufferUsage.studioCommandQueue.capacity = 32768;
  audio.m_bufferUsage.studioCommandQueue.currentUsage = 120;
  audio.m_cpuUsage.streamUsage = 1.25f;
  audio.m_cpuUsage.updateUsage = 0.5f;
  audio.m_cpuUsage.studioUsage = 12.75f;
  audio.m_peakMemory = 2345678;
  audio.m_channelsPlaying = 3;
  // Loads follow the same cut, 12.75 becoming 12.7. Memory counts a megabyte as a million bytes,
  // 2345678 giving 2.3 where 1048576 to the megabyte would give 2.2. The time goes in as seconds
  // and comes out as milliseconds, 0.0015 as 1.50.
  EXPECT_EQ(Debug::AudioPageText(audio, 0.0015f),
            "Buffer Capacity: 32768\nBuffer Usage: 120\nStream Load: 1.25%\nUpdate Load: 0.50%\n"
            "Studio Load: 12.7%\nRAM Allocated: 2.3 mb\nChannels Playing: 3\nTotal Time Taken : 1.50ms\n");

  GamePadInput pad;
  // Full deflection reads as one: 32767 gives 1.00, and -32767 gives -1.0 because the minus sign
  // takes one of the four characters. A trigger's full value is 255.
  pad.m_state.m_gamepad.m_thumbLX = 32767;
  pad.m_state.m_gamepad.m_thumbLY = -32767;
  pad.m_state.m_gamepad.m_leftTrigger = 255;
  EXPECT_EQ(Debug::InputPageText(pad),
            "LX: 1.00 LY: -1.0\nRX: 0.00 RY: 0.00\nLeft Trigger 1.00 Right Trigger 0.00\n");

  PhysicsStatistics physics;
  physics.m_bodyCount = 17;
  physics.m_manifoldCount = 4;
  EXPECT_EQ(Debug::PhysicsPageText(physics), "Bodies: 17\n Manifolds: 4");
}

TEST(DebugTimings, TheTableHoldsEverySystemAndTheBarsStackToTheirFullLength)
{
  // More systems than a fixed table of sixteen would hold.
  std::vector<float> seconds(20);
  // The map holds pointers into seconds, which is sized beforehand so that they stay valid. Its
  // order is unspecified, so the checks below compare each row with its own m_time and never with
  // seconds[i].
  std::unordered_map<std::string, float *> timings;
  for (size_t i = 0; i < seconds.size(); ++i)
  {
    // The times run from 1 to 20 ms and add up to 210 ms. A 20 ms system thus gets 20 / 210 * 300,
    // about 28.6 pixels of the bar, and a 1 ms system about 1.4.
    seconds[i] = 0.001f * static_cast<float>(i + 1);
    timings.emplace("System" + std::to_string(i), &seconds[i]);
  }
  Debug debug;
  debug.RefreshTimings(timings);
  ASSERT_EQ(debug.m_coloured, 20u);
  ASSERT_EQ(debug.m_timings.size(), 20u);
  float total = 0.0f;
  for (float s : seconds)
    total += s;
  EXPECT_NEAR(debug.m_totalMs, total * 1000.0f, 1e-3f);
  float end = 0.0f;
  for (const DebugTimingEntry &row : debug.m_timings)
  {
    // A row's m_time stays in seconds, as total is here, while m_totalMs is in milliseconds.
    EXPECT_NEAR(row.m_barLength, row.m_time / total * 300.0f, 1e-3f);
    end += row.m_barLength;
    // Each end is the running sum of the lengths so far, so a segment begins where the one before
    // it stopped.
    EXPECT_NEAR(row.m_barEnd, end, 1e-3f);
  }
  EXPECT_NEAR(debug.m_timings.back().m_barEnd, 300.0f, 1e-2f);
  // Colours go by row number, not by system, which is why they can be checked although the map's
  // order is unknown. Row 17 lies beyond the first sixteen.
  EXPECT_EQ(debug.m_timings[0].m_colour, Vec4(0.96f, 0.13f, 0.09f, 1.0f));
  EXPECT_EQ(debug.m_timings[8].m_colour, Vec4(0.0f, 0.78f, 0.09f, 0.48f));
  EXPECT_EQ(debug.m_timings[17].m_colour, Vec4(0.0f, 1.0f, 1.0f, 1.0f));

  // A frame with no measurable time gives empty bars, never NaN.
  for (float &s : seconds)
    s = 0.0f;
  // Zeroing the vector is enough, since the map still points at it. Each share would now be 0 / 0,
  // which is NaN in floating point unless the zero total is handled apart.
  debug.RefreshTimings(timings);
  for (const DebugTimingEntry &row : debug.m_timings)
    EXPECT_FALSE(std::isnan(row.m_barEnd));
}

TEST(DebugKeys, FunctionKeysSwitchTheDisplaysOnlyWhileTheSwitchIsOn)
{
  // The manager is not passed to debug, yet the key handling reads its arrays, so it has to exist
  // before the first HandleDebugKeys call.
  InputManager input;
  Debug debug;
  Press(input, F2);
  EXPECT_EQ(debug.HandleDebugKeys(), Debug::PAGE_NONE);
  EXPECT_FALSE(debug.m_showFrameRate);
  Press(input, F9);
  EXPECT_EQ(debug.HandleDebugKeys(), Debug::PAGE_NONE);

  // From here to the end of the test the keys work; the presses above had to leave everything off.
  DebugKeysOn on;
  Press(input, F2);
  debug.HandleDebugKeys();
  EXPECT_TRUE(debug.m_showFrameRate);
  Press(input, F3);
  debug.HandleDebugKeys();
  EXPECT_TRUE(debug.m_showTimings);
  Press(input, F9);
  EXPECT_EQ(debug.HandleDebugKeys(), Debug::PAGE_AUDIO);
  Press(input, F9);
  EXPECT_EQ(debug.HandleDebugKeys(), Debug::PAGE_NONE);
  // Opens the audio page again, so that F7 is pressed while another page shows. A page's own key
  // closes it, but another page's key replaces it at once, without passing through PAGE_NONE.
  Press(input, F9);
  debug.HandleDebugKeys();
  Press(input, F7);
  EXPECT_EQ(debug.HandleDebugKeys(), Debug::PAGE_INPUT);
  Press(input, F11);
  EXPECT_EQ(debug.HandleDebugKeys(), Debug::PAGE_PHYSICS);
  Press(input, F6);
  EXPECT_EQ(debug.HandleDebugKeys(), Debug::PAGE_GRAPHICS);
  // The frame rate has stayed on through all the page changes; only its own key turns it off.
  Press(input, F2);
  debug.HandleDebugKeys();
  EXPECT_FALSE(debug.m_showFrameRate);
}

TEST(DebugKeys, TheDebugAndEditorOptionsTurnTheSwitchOn)
{
  struct Case
  {
    std::vector<std::string> args;
    bool keys;
  } cases[] = {{{"quorvik"}, false}, {{"quorvik", "-debug"}, true}, {{"quorvik", "-editor"}, true},
               {{"quorvik", "-Debug"}, false}};
  for (const Case &c : cases)
  {
    // CreateEngine sets these globals from the arguments and they outlive the engine, so without
    // the reset an earlier case's option would decide the next one's result.
    g_EditorMode = false;
    g_DebugKeys = false;
    std::vector<std::string> args = c.args;
    // argv needs writable strings, so it points into a copy of the case's arguments. The copy is
    // complete before the pointers are taken and lives until the engine is gone.
    std::vector<char *> argv;
    for (std::string &arg : args)
      argv.push_back(arg.data());
    Engine *engine = CreateEngine(static_cast<int>(argv.size()), argv.data());
    TestSupport::SendStatisticsAway(*engine);
    EXPECT_EQ(g_DebugKeys, c.keys) << args.back();
    // The debug system is present whatever the options; they decide only whether its keys work.
    EXPECT_NE(engine->FindSystem("VantorDebug"), nullptr);
    engine->Shutdown();
    delete engine;
  }
  g_EditorMode = false;
  g_DebugKeys = false;
}

namespace
{
  // Game logic, graphics and the debug display in their program order, on a
  // window with nothing loaded: whatever is lit on the picture is the overlay.
  class DebugOverlay : public testing::Test, protected Testing::WindowPicture
  {
  protected:
    // Systems are added first, then the window is made, then everything is initialized. A failed
    // ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
      g_WindowActive = true;
      m_engine = new Engine();
      m_engine->AddSystem(new GameLogic());
      m_engine->AddSystem(new VantorGraphics(nullptr));
      m_debug = new Debug();
      m_engine->AddSystem(m_debug);
      m_engine->MakeWindow(nullptr, 1, false);
      m_engine->Initialize();
      ASSERT_NE(GRAPHICS, nullptr);
      ASSERT_NE(GRAPHICS->GetRenderer(), nullptr);
    }
    void TearDown() override
    {
      m_engine->Shutdown();
      delete m_engine;
    }

    // A failed ASSERT_TRUE returns from Frame only: the failure is recorded, and the test goes on
    // with whatever picture it has.
    void Frame()
    {
      g_WindowActive = true;
      m_engine->Update();
      ASSERT_TRUE(ReadBack());
    }

    // Screen pixels of the letterboxed picture in window pixels.
    int X(float x) const { return static_cast<int>(GRAPHICS->GetRenderer()->GetViewport().offsetX + x); }
    int Y(float y) const { return static_cast<int>(GRAPHICS->GetRenderer()->GetViewport().offsetY + y); }
    float W() const { return static_cast<float>(GRAPHICS->GetRenderer()->GetViewport().width); }
    float H() const { return static_cast<float>(GRAPHICS->GetRenderer()->GetViewport().height); }
    // One channel above 24 is enough, so (0, 25, 0) is lit while (24, 24, 24) still counts as dark
    // background.
    static bool Lit(Pixel p) { return p.r > 24 || p.g > 24 || p.b > 24; }
    // Lit pixels where the timing bar lies (a band 300 pixels wide ending 4
    // pixels left of the centre, a quarter down) and the legend beneath it.
    int BarPixels() const { return Count(X(W() / 2 - 300), Y(H() / 4 - 14), X(W() / 2 - 8), Y(H() / 4 + 4), Lit); }
    // The box surrounds the first legend entry's square, x from W / 2 - 292 to - 284 and y from H
    // / 4 - 44 to - 36, with a pixel or two to spare. It shares no row with the band BarPixels
    // counts.
    int LegendPixels() const
    {
      return Count(X(W() / 2 - 294), Y(H() / 4 - 46), X(W() / 2 - 283), Y(H() / 4 - 35), Lit);
    }

    Engine *m_engine = nullptr;
    // Handed to the engine through AddSystem, so TearDown deletes only the engine and this pointer
    // must not be used after that.
    Debug *m_debug = nullptr;
  };
}

TEST_F(DebugOverlay, TheTimingBarsAreDrawnOnlyWhileSwitchedOn)
{
  Frame();
  Frame();
  EXPECT_EQ(BarPixels(), 0);
  EXPECT_EQ(LegendPixels(), 0);

  m_debug->m_showTimings = true;
  Frame();
  Frame();
  EXPECT_GT(BarPixels(), 0);
  EXPECT_GT(LegendPixels(), 0);
  // The fixture adds three systems, and each needs a row of its own; more rows are allowed.
  EXPECT_GE(m_debug->m_coloured, 3u);

  m_debug->m_showTimings = false;
  // One frame must be enough to clear the bars: nothing of them may remain from the picture
  // before.
  Frame();
  EXPECT_EQ(BarPixels(), 0);
  EXPECT_EQ(LegendPixels(), 0);
}

// Each legend line reads on the dark picture whatever its system's colour
// (one is a dark purple): the square beside it carries the colour, the text
// is white.
TEST_F(DebugOverlay, EveryLegendLineIsWrittenInWhite)
{
  m_debug->m_showTimings = true;
  Frame();
  Frame();
  ASSERT_GE(m_debug->m_coloured, 3u);
  auto white = [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  // Bright enough to stand out from the background but not white, so white text cannot pass for
  // the square. The low limit of 60 lets dark colours through.
  auto coloured = [](Pixel p) { return (p.r > 60 || p.g > 60 || p.b > 60) && !(p.r > 200 && p.g > 200 && p.b > 200); };
  for (size_t i = 0; i < m_debug->m_coloured; ++i)
  {
    // Each entry's y is 16 less than the one before: with H at 1080, entry 0 starts at 222 and
    // entry 1 at 206. Only 14 rows are searched, so a neighbour's text is not counted, and the
    // text box starts right of the square.
    const float y = H() / 4 - 16.0f * static_cast<float>(i) - 48.0f;
    const int top = Y(y), bottom = Y(y + 14.0f);
    EXPECT_GT(Count(X(W() / 2 - 272), top, X(W() / 2 - 120), bottom, white), 0) << m_debug->m_timings[i].m_name;
    // The square is in the entry's colour.
    EXPECT_GT(Count(X(W() / 2 - 292), Y(y + 4.0f), X(W() / 2 - 284), Y(y + 12.0f), coloured), 0)
      << m_debug->m_timings[i].m_name;
  }
}

TEST_F(DebugOverlay, WithTheSwitchOffTheKeysLeaveTheDisplayDark)
{
  // The fixture adds no input system, so the test brings its own manager for the key handling to
  // read.
  InputManager input;
  g_DebugKeys = false;
  Press(input, F3);
  m_debug->HandleDebugKeys();
  EXPECT_FALSE(m_debug->m_showTimings);
  Frame();
  EXPECT_EQ(BarPixels(), 0);
  EXPECT_EQ(m_debug->m_page, Debug::PAGE_NONE);
}

TEST_F(DebugOverlay, TheFrameRateTextIsDrawnOnlyWhileSwitchedOn)
{
  // The box leaves ten pixels to the left of and above the line's usual place at (200, 400).
  auto textPixels = [this] { return Count(X(190), Y(390), X(520), Y(440), Lit); };
  Frame();
  EXPECT_EQ(textPixels(), 0);
  m_debug->m_showFrameRate = true;
  Frame();
  EXPECT_GT(textPixels(), 0);
  m_debug->m_showFrameRate = false;
  Frame();
  EXPECT_EQ(textPixels(), 0);
}

// The frame-rate line keeps its usual place while nothing covers it, goes
// right past every area across it, and drops below the areas when the rest
// of its line is taken; a picture with no free place keeps the usual one.
TEST(DebugFrameRatePlace, TheLineGoesWhereNoAreaCoversIt)
{
  using Area = Debug::Area;
  // The line's width and height. From x = 200 it reaches to 350, so an area starting at 225 is in
  // its way, while one ending exactly at 200 is not.
  const Vec2 extent(150.0f, 24.0f);
  struct Case
  {
    const char *name;
    std::vector<Area> covered;
    float width, height;
    Vec2 expected;
  };
  // Areas are left, top, right, bottom, and the line keeps 16 pixels from one it passes: 246 + 16
  // = 262. That can land it on the next area, so 262 moves on to 455 + 16 = 471. Given right to
  // left, the first area is hit only after the second has pushed the line to 471, so areas already
  // looked at must be tried again.
  const Case cases[] = {
      {"nothing open", {}, 1920, 1080, Vec2(200, 400)},
      {"an area above the line", {{16, 16, 246, 380}}, 1920, 1080, Vec2(200, 400)},
      {"an area ending just left of it", {{16, 16, 200, 486}}, 1920, 1080, Vec2(200, 400)},
      {"the editor's bar", {{16, 16, 246, 486}}, 1920, 1080, Vec2(262, 400)},
      {"the editor's and a space's bar", {{16, 16, 246, 486}, {225, 16, 455, 486}}, 1920, 1080, Vec2(471, 400)},
      {"given right to left", {{480, 380, 710, 850}, {225, 16, 455, 486}}, 1920, 1080, Vec2(726, 400)},
      {"the line taken to the right edge", {{225, 16, 455, 486}, {460, 300, 1900, 500}}, 1920, 1080,
       Vec2(200, 502)},
      {"below taken too", {{225, 16, 455, 486}, {460, 300, 1900, 500}, {100, 490, 400, 600}}, 1920, 1080,
       Vec2(416, 502)},
      {"no room anywhere", {{0, 0, 1920, 1080}}, 1920, 1080, Vec2(200, 400)},
      {"a picture too short to go below", {{225, 16, 455, 486}, {300, 300, 1100, 600}}, 1098, 618, Vec2(200, 400)},
  };
  // When passing to the right would end beyond the picture, as 1900 + 16 + 150 does at 1920, the
  // search starts again at x = 200 lower down: 486 + 16 = 502, which also clears the area ending
  // at 500. In the short picture the next step, 600 + 16 + 24 = 640, exceeds 618, so the usual
  // place is kept.
  for (const Case &c : cases)
  {
    const Vec2 at = Debug::FreePlace(extent, c.covered, c.width, c.height);
    EXPECT_FLOAT_EQ(at.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(at.y, c.expected.y) << c.name;
  }
}
