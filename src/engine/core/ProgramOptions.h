#pragma once

namespace Framework
{
  // The program's own options, as the command line gives them:
  //   -editor     the level editor, in a window
  //   -debug      the debug display's keys and the frame-rate log
  //   -console    unbuffered log streams
  //   -novsync    vertical sync off
  //   -arena      a match in the arena at once, the pad bot playing
  //   -testarena  the players' test arena
  // and the test options of TestRun.h.
  struct ProgramOptions
  {
    bool m_editor = false;
    bool m_debug = false;
    bool m_console = false;
    bool m_noVSync = false;
    bool m_arena = false;
    bool m_testArena = false;
  };

  // Reads the whole command line (argv[0] is the program). The test options
  // go where ReadTestOption puts them. An argument that is no option, or a
  // value that cannot be read, gets one log line naming it and is left out;
  // the rest is read as if it were not there.
  ProgramOptions ReadProgramOptions(int argc, char **argv);
}
