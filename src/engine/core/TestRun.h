#pragma once

#include <string>

namespace Framework
{
  // The options that let a test drive the real program from outside:
  //   -fastforward N     N fixed steps per drawn picture, stepped without
  //                      waiting for the frame clock
  //   -inputscript FILE  timed input and checkpoints (see TestScript.h)
  //   -screenshots DIR   where the script's screenshots go ("screenshots")
  //   -level NAME        the level to start in instead of "Intro"
  //   -grace SECONDS     how long a termination request may take before the
  //                      signal ends the program (60)
  struct TestOptions
  {
    int m_fastForward = 0;
    std::string m_inputScript;
    std::string m_screenshots = "screenshots";
    std::string m_startLevel;
  };

  TestOptions &GetTestOptions();

  // Takes the option at argv[i] and its value when it is one of the above,
  // moving i past what it took; false otherwise.
  bool ReadTestOption(int argc, char **argv, int &i);

  // After the engine has started: loads the script. True when a test option
  // asks for the test loop instead of the engine's own.
  bool StartTestRun();
  // One turn of the test loop: a due frame (or, fast-forwarded, N steps and
  // one picture) with the script's commands around every step.
  void RunTestFrame();
  void EndTestRun();
}
