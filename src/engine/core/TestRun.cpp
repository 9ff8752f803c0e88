/*
 * Holds the test options and the optional script, and drives the engine step by step in place of
 * its own loop. ReadTestOption fills the options first, StartTestRun then loads the script and
 * tells the caller whether the test loop is wanted, RunTestFrame is called repeatedly, and
 * EndTestRun drops the script. The options and the script are shared by these functions as
 * file-level state.
 */
#include "engine/core/TestRun.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <boost/filesystem.hpp>

#include "engine/core/Engine.h"
#include "engine/core/TestScript.h"
#include "engine/debug/LogQuote.h"
#include "engine/debug/TraceLog.h"
#include "platform/signal/Termination.h"

namespace Framework
{
  namespace
  {
    TestOptions s_options;
    std::unique_ptr<TestScript> s_script;

    // A frame's worth of steps is plenty for any test; more only starves the
    // window's queue between pictures.
    constexpr int MAX_FAST_FORWARD = 600;
    // An hour is more than any shutdown needs.
    constexpr long MAX_GRACE_SECONDS = 3600;

    // One engine update between the script's two halves. BeforeStep must come first: it may
    // request a screenshot, and WantsDraw then turns drawing on for this very step, even in the
    // undrawn part of a fast-forward. Drawing is switched back on afterwards. The caller has
    // checked g_Engine.
    void Step(bool draw)
    {
      if (s_script)
        s_script->BeforeStep();
      g_Engine->m_drawing = draw || (s_script && s_script->WantsDraw());
      g_Engine->m_framerate.m_systemTotal = 0.0f;
      g_Engine->Update();
      g_Engine->m_drawing = true;
      if (s_script)
        s_script->AfterStep();
    }
  }

  TestOptions &GetTestOptions() { return s_options; }

  bool ReadTestOption(int argc, char **argv, int &i)
  {
    const char *option = argv[i];
    bool valued = std::strcmp(option, "-fastforward") == 0 || std::strcmp(option, "-inputscript") == 0 ||
                  std::strcmp(option, "-screenshots") == 0 || std::strcmp(option, "-level") == 0 ||
                  std::strcmp(option, "-grace") == 0;
    if (!valued)
      return false;
    if (i + 1 >= argc)
    {
      Trace(TRACE_ERROR, "%s needs a value; it is left out", option);
      return true;
    }
    // From here the value is consumed whatever becomes of it, so a bad one is not read again as an
    // option of its own.
    const char *value = argv[++i];
    // An empty value names nothing (a level "", a script ""); taken silently
    // it would start the game as if the option were not there.
    if (*value == '\0')
    {
      Trace(TRACE_ERROR, "%s needs a value, not \"\"; it is left out", option);
      return true;
    }
    if (std::strcmp(option, "-fastforward") == 0)
    {
      char *end = nullptr;
      long steps = std::strtol(value, &end, 10);
      // Text after the digits, as in "10x", is refused, and so is a number too big for a long,
      // which strtol clamps far above the limit. A refused value leaves the earlier setting as it
      // was.
      if (!end || *end != '\0' || steps < 1 || steps > MAX_FAST_FORWARD)
        Trace(TRACE_ERROR, "-fastforward takes 1 to %d steps, not %s; it is left out", MAX_FAST_FORWARD,
              LogQuote(value).c_str());
      else
        s_options.m_fastForward = static_cast<int>(steps);
    }
    else if (std::strcmp(option, "-grace") == 0)
    {
      char *end = nullptr;
      long seconds = std::strtol(value, &end, 10);
      if (!end || *end != '\0' || seconds < 1 || seconds > MAX_GRACE_SECONDS)
        Trace(TRACE_ERROR, "-grace takes 1 to %ld seconds, not %s; it is left out", MAX_GRACE_SECONDS,
              LogQuote(value).c_str());
      else
        Platform::SetTerminationGrace(static_cast<unsigned>(seconds));
    }
    else if (std::strcmp(option, "-inputscript") == 0)
      s_options.m_inputScript = value;
    else if (std::strcmp(option, "-screenshots") == 0)
      s_options.m_screenshots = value;
    else
      s_options.m_startLevel = value;
    return true;
  }

  bool StartTestRun()
  {
    if (!s_options.m_inputScript.empty())
    {
      s_script = std::make_unique<TestScript>();
      s_script->SetScreenshotFolder(s_options.m_screenshots);
      boost::system::error_code error;
      boost::filesystem::create_directories(s_options.m_screenshots, error);
      if (error || !boost::filesystem::is_directory(s_options.m_screenshots, error))
        Trace(TRACE_ERROR, "Script: the screenshots folder %s cannot be made; screenshots will fail",
              LogText(s_options.m_screenshots).c_str());
      // A script that fails to load is dropped, yet fast-forward alone still asks for the test
      // loop.
      if (!s_script->Load(s_options.m_inputScript))
        s_script.reset();
    }
    if (s_options.m_fastForward > 0)
      Trace(TRACE_DEBUG, "Fast-forward: %d steps per picture", s_options.m_fastForward);
    return s_script || s_options.m_fastForward > 0;
  }

  void RunTestFrame()
  {
    if (!g_Engine)
      return;
    if (s_options.m_fastForward > 0)
    {
      // With 10 steps, i runs from 0 to 9 and only 9 asks for a picture. An engine that stops
      // midway ends the loop at once.
      for (int i = 0; i < s_options.m_fastForward && g_Engine->IsRunning(); ++i)
        Step(i == s_options.m_fastForward - 1);
      return;
    }
    if (!g_Engine->m_framerate.ShouldUpdate())
      return;
    Step(true);
    if (!g_WindowActive)
      g_Engine->m_framerate.FrameLimit();
  }

  void EndTestRun()
  {
    if (s_script)
      Trace(TRACE_DEBUG, "Script: step %d: the program ends", s_script->Step());
    // Destroying the script also writes its summary of failed commands, so this belongs after the
    // line above, which still reads its step.
    s_script.reset();
  }
}
