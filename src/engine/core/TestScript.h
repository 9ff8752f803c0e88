#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/debug/RepeatReport.h"

namespace Platform
{
  class VirtualPad;
}

namespace Framework
{
  // A test's input and checkpoints, read from the file of "-inputscript".
  // Each line is a trigger and a command; steps are the game's fixed steps.
  //   at N CMD            N steps after the start
  //   level NAME N CMD    N steps after each entry of the level NAME
  //   appear ARCH N CMD   N steps after each time an object made from the
  //                       archetype ARCH appears where none was
  //   first ARCH N CMD    the same, for the first time only
  // Commands:
  //   key KEY down|up|tap      a key event through the window's queue (KEY: a
  //                            letter, a digit, RETURN, BACK, SPACE, ESCAPE,
  //                            TAB, LEFT, RIGHT, UP, DOWN, F1..F12 or a number)
  //   pad attach|detach        a pad of SDL's virtual driver (it takes the
  //                            first free slot, pad 0 when no real pad is in)
  //   pad press|release|tap BUTTONS   BUTTONS: A, B, X, Y, START, BACK, LB,
  //                            RB, UP, DOWN, LEFT, RIGHT, LTHUMB, RTHUMB
  //                            joined by '+'
  //   pad sticks LX LY RX RY / pad triggers L R
  //   screenshot NAME          the next drawn picture into DIR/NAME.png (NAME a
  //                            plain file name; a second one in a step is refused)
  //   watch ARCH...            log when objects of these archetypes appear or go
  //   forget ARCH...           drop the appear and first rules of these
  //                            archetypes, and what they scheduled that has
  //                            not run yet (input meant for a phase that is over)
  //   report                   log the match's figures (round, chips, coins, kills)
  //   log TEXT                 log the text
  //   quit                     ask the program to end, as a closed window does
  // '#' starts a comment. A bad line is logged and left out.
  class TestScript
  {
  public:
    TestScript();
    ~TestScript();
    TestScript(const TestScript &) = delete;
    TestScript &operator=(const TestScript &) = delete;

    // False when the file cannot be read (logged).
    bool Load(const std::string &path);
    // The number of lines taken; the others are logged.
    int Parse(const std::string &text, const std::string &source);
    void SetScreenshotFolder(const std::string &folder) { m_screenshotFolder = folder; }

    // Around each update of the engine: the commands due at this step, then
    // what the step changed (levels entered, watched objects, screenshots).
    void BeforeStep();
    void AfterStep();
    // How many waiting commands the last BeforeStep looked at: those due and
    // the first one that was not, however many wait for later steps.
    std::size_t LookedAt() const { return m_lookedAt; }

    // A screenshot waits for the next drawn picture.
    bool WantsDraw() const;
    int Step() const { return m_step; }

  private:
    enum class Trigger
    {
      At,
      Level,
      Appear,
      First,
      Nth,
    };
    struct Rule
    {
      Trigger trigger = Trigger::At;
      std::string subject;
      int delay = 0;
      // Which appearance an Nth rule waits for (1 is the first).
      int count = 0;
      std::vector<std::string> command;
      int line = 0;

      // Fired by an object's appearance; its subject is an archetype.
      bool OnAppearance() const
      {
        return trigger == Trigger::Appear || trigger == Trigger::First || trigger == Trigger::Nth;
      }
    };
    struct Pending
    {
      std::vector<std::string> command;
      int line = 0;
      // The archetype whose appearance scheduled it; empty for the others.
      std::string origin;
    };

    void Schedule(const Rule &rule, int from);
    void Run(const Pending &pending);
    bool RunKey(const std::vector<std::string> &command);
    bool RunPad(const std::vector<std::string> &command);
    void Later(int steps, std::vector<std::string> command, int line);
    void Wait(int step, Pending pending);
    void ScanWatched();
    void Forget(const std::string &archetype);

    std::string m_source;
    std::vector<Rule> m_rules;
    // Waiting commands by the step they are due at; a step takes only its
    // own. Those of one step keep the order they were scheduled in.
    std::multimap<int, Pending> m_pending;
    std::size_t m_lookedAt = 0;
    // Commands that cannot run are logged in full the first few times.
    RepeatReport m_runFailures;
    std::map<std::string, int> m_watched;  // archetype -> objects seen at the last step
    std::map<std::string, int> m_appearances;
    std::string m_screenshotFolder = "screenshots";
    std::string m_screenshotName;
    int m_screenshotsWritten = 0;
    int m_levelsEntered = 0;
    int m_step = 0;
    std::unique_ptr<Platform::VirtualPad> m_pad;
    unsigned m_padButtons = 0;
  };
}
