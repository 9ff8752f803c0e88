/*
 * Turns a text script into timed commands and runs them around the engine's steps. Parse puts
 * timed lines straight into a queue ordered by step and keeps the other lines as rules. BeforeStep
 * runs what is due; AfterStep compares levels, watched objects and screenshots with what it saw
 * last, queues the commands of rules that fire, and then advances the step counter. Both must
 * therefore be called once per engine update, in that order. Key and pad taps put their own
 * release into the same queue.
 */
#include "engine/core/TestScript.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/TestReport.h"
#include "engine/debug/ContentFile.h"
#include "engine/debug/LogQuote.h"
#include "engine/debug/TraceLog.h"
#include "platform/gpu/Screenshot.h"
#include "platform/pad/Pad.h"
#include "platform/window/Window.h"
#include "types/object/GameObject.h"
#include "types/space/GameSpace.h"

namespace Framework
{
  namespace
  {
    // A tap holds the key or button this many steps: long enough for every
    // reader of "pressed" (a pad's edge needs a step before and after).
    constexpr int TAP_STEPS = 4;

    // Base 0 lets strtol read hexadecimal and octal too: "0x1B" is 27 and "010" is 8. Overflow is
    // clamped by strtol to a value outside the limits and so refused. The limits also leave an int
    // room for a delay added to the current step. On failure the caller's value is untouched.
    bool ReadInt(const std::string &text, int &value)
    {
      if (text.empty())
        return false;
      char *end = nullptr;
      long parsed = std::strtol(text.c_str(), &end, 0);
      if (!end || *end != '\0' || parsed < -1000000000L || parsed > 1000000000L)
        return false;
      value = static_cast<int>(parsed);
      return true;
    }

    std::string Upper(std::string text)
    {
      for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return text;
    }

    // Win32 virtual-key codes, as the input layer keeps keys.
    int KeyCode(const std::string &name)
    {
      std::string key = Upper(name);
      // A single letter or digit is its own key code: "a" gives 65 and "5" gives 53, not code 5.
      // To mean the code 5, a script has to write it longer, as "0x5".
      if (key.size() == 1 && (std::isalnum(static_cast<unsigned char>(key[0]))))
        return key[0];
      static const std::pair<const char *, int> NAMES[] = {
        {"RETURN", 13}, {"ENTER", 13}, {"BACK", 8}, {"BACKSPACE", 8}, {"SPACE", 32}, {"ESCAPE", 27},
        {"TAB", 9}, {"SHIFT", 16}, {"CONTROL", 17}, {"LEFT", 37}, {"UP", 38}, {"RIGHT", 39}, {"DOWN", 40},
      };
      for (const auto &entry : NAMES)
        if (key == entry.first)
          return entry.second;
      if (key.size() >= 2 && key[0] == 'F')
      {
        int n = 0;
        // F1 to F12 are codes 112 to 123, so F5 gives 116. "F13" fails here and again as a number,
        // and ends as 0, no key.
        if (ReadInt(key.substr(1), n) && n >= 1 && n <= 12)
          return 111 + n;
      }
      int code = 0;
      if (ReadInt(name, code) && code > 0 && code < 256)
        return code;
      return 0;
    }

    // An XInput button mask from names joined by '+'; 0 when one is unknown.
    unsigned ButtonMask(const std::string &names)
    {
      static const std::pair<const char *, unsigned> BUTTONS[] = {
        {"UP", Platform::PAD_DPAD_UP}, {"DOWN", Platform::PAD_DPAD_DOWN}, {"LEFT", Platform::PAD_DPAD_LEFT},
        {"RIGHT", Platform::PAD_DPAD_RIGHT}, {"START", Platform::PAD_START}, {"BACK", Platform::PAD_BACK},
        {"LTHUMB", Platform::PAD_LEFT_THUMB}, {"RTHUMB", Platform::PAD_RIGHT_THUMB},
        {"LB", Platform::PAD_LEFT_SHOULDER}, {"RB", Platform::PAD_RIGHT_SHOULDER}, {"A", Platform::PAD_A},
        {"B", Platform::PAD_B}, {"X", Platform::PAD_X}, {"Y", Platform::PAD_Y},
      };
      unsigned mask = 0;
      std::stringstream parts(Upper(names));
      std::string part;
      while (std::getline(parts, part, '+'))
      {
        unsigned bit = 0;
        for (const auto &entry : BUTTONS)
          if (part == entry.first)
            bit = entry.second;
        // One bad part voids the whole list, so "A+Q" presses nothing rather than A alone. An
        // empty part, as in "A++B", counts as unknown too.
        if (!bit)
          return 0;
        mask |= bit;
      }
      return mask;
    }

    // A screenshot is named, not placed: its name never leaves the folder.
    bool PlainFileName(const std::string &name)
    {
      return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
             name.find('\0') == std::string::npos;
    }

    // Puts words back together with single spaces, from the given index on: {"log", "round",
    // "two"} from 1 gives "round two". The script's own spacing was lost when the line was split.
    // An index at the end gives an empty text.
    std::string Join(const std::vector<std::string> &words, size_t from)
    {
      std::string text;
      for (size_t i = from; i < words.size(); ++i)
        text += (i > from ? " " : "") + words[i];
      return text;
    }
  }

  TestScript::TestScript() = default;

  // Defined here because the header only forward-declares VirtualPad, and destroying the
  // unique_ptr needs the complete type.
  TestScript::~TestScript()
  {
    m_runFailures.Summarize(TRACE_ERROR, "Script " + m_source + ": commands that could not run");
  }

  bool TestScript::Load(const std::string &path)
  {
    // Read like every content file: a folder, a device (/dev/zero) or a file
    // beyond the limit is refused with a line of its own, never read whole.
    std::vector<std::uint8_t> bytes;
    ContentFileState state = ReadContentFile(path, "input script", bytes);
    if (state == ContentFileState::Missing)
      Trace(TRACE_ERROR, "Script: %s cannot be read", LogText(path).c_str());
    if (state != ContentFileState::Readable)
      return false;
    int taken = Parse(std::string(bytes.begin(), bytes.end()), path);
    // Parse breaks off when a quit is seen, so the rules may be only part of the file. False makes
    // StartTestRun throw the script away.
    if (g_Engine && !g_Engine->IsRunning())
      return false;
    Trace(TRACE_DEBUG, "Script: %s: %d lines", LogText(path).c_str(), taken);
    return true;
  }

  int TestScript::Parse(const std::string &text, const std::string &source)
  {
    m_source = source;
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    int taken = 0;
    RepeatReport badLines;
    while (std::getline(lines, line))
    {
      ++number;
      // A long script is a long load: a quit is seen while it is read.
      if (g_Engine && g_Engine->QuitSeenWhileLoading())
        break;
      // The cut comes before the line is split, so a '#' ends the line even inside a word or a log
      // text. Without one, find gives npos and substr keeps the whole line.
      line = line.substr(0, line.find('#'));
      std::stringstream words(line);
      std::vector<std::string> tokens;
      for (std::string word; words >> word;)
        tokens.push_back(word);
      if (tokens.empty())
        continue;
      Rule rule;
      rule.line = number;
      size_t command = 0;
      bool good = false;
      // Each form demands enough words to leave at least one after the trigger, as "at 5 quit"
      // does with three. That is why rule.command[0] can be read below without a check.
      if (tokens[0] == "at" && tokens.size() >= 3)
      {
        rule.trigger = Trigger::At;
        good = ReadInt(tokens[1], rule.delay) && rule.delay >= 0;
        command = 2;
      }
      else if ((tokens[0] == "level" || tokens[0] == "appear" || tokens[0] == "first") && tokens.size() >= 4)
      {
        rule.trigger = tokens[0] == "level" ? Trigger::Level : tokens[0] == "appear" ? Trigger::Appear : Trigger::First;
        rule.subject = tokens[1];
        good = ReadInt(tokens[2], rule.delay) && rule.delay >= 0;
        command = 3;
      }
      else if (tokens[0] == "nth" && tokens.size() >= 5)
      {
        rule.trigger = Trigger::Nth;
        rule.subject = tokens[2];
        // In "nth 2 ARCH 30 quit" the count is word 1, the archetype word 2 and the delay word 3,
        // which leaves the command to start at word 4.
        good = ReadInt(tokens[1], rule.count) && rule.count >= 1 && ReadInt(tokens[3], rule.delay) &&
               rule.delay >= 0;
        command = 4;
      }
      if (!good)
      {
        if (badLines.Take())
          Trace(TRACE_ERROR,
                "Script %s(%d): no trigger (at N, level NAME N, appear or first ARCHETYPE N, nth K ARCHETYPE N) in %s",
                LogText(source).c_str(), number, LogQuote(line).c_str());
        continue;
      }
      rule.command.assign(tokens.begin() + static_cast<std::ptrdiff_t>(command), tokens.end());
      static const char *const COMMANDS[] = {"key", "pad", "screenshot", "watch", "forget", "report", "log", "quit"};
      if (std::none_of(std::begin(COMMANDS), std::end(COMMANDS),
                       [&](const char *name) { return rule.command[0] == name; }))
      {
        if (badLines.Take())
          Trace(TRACE_ERROR, "Script %s(%d): unknown command %s", LogText(source).c_str(), number,
                LogQuote(rule.command[0]).c_str());
        continue;
      }
      // Apart from the command word, only a screenshot's arguments are checked while loading. A
      // wrong key or button name is noticed when Run reaches the command.
      if (rule.command[0] == "screenshot" && (rule.command.size() != 2 || !PlainFileName(rule.command[1])))
      {
        if (badLines.Take())
          Trace(TRACE_ERROR, "Script %s(%d): a screenshot takes one plain file name (no folder), not %s",
                LogText(source).c_str(), number, LogQuote(Join(rule.command, 1)).c_str());
        continue;
      }
      // Must stand before the rule is moved into m_rules below, which empties its subject. Several
      // rules for one archetype share a single entry.
      if (rule.OnAppearance())
        m_watched.emplace(rule.subject, 0);
      ++taken;
      // A timed rule runs once, from the start; only the others are kept to
      // be scheduled again.
      if (rule.trigger == Trigger::At)
        Schedule(rule, 0);
      else
        m_rules.push_back(std::move(rule));
    }
    badLines.Summarize(TRACE_ERROR, "Script " + source + ": lines left out");
    return taken;
  }

  // Copies the command, so the rule stays whole and can fire again while earlier firings still
  // wait. From step 8 with a delay of 30, it is due at step 38. The origin lets Forget find
  // commands that came from an appearance.
  void TestScript::Schedule(const Rule &rule, int from)
  {
    Wait(from + rule.delay, {rule.command, rule.line, rule.OnAppearance() ? rule.subject : std::string()});
  }

  // Used for the release half of a tap: pressed at step 10, it is let go at step 14. The empty
  // origin keeps Forget from dropping the release, which would leave the key or button held.
  void TestScript::Later(int steps, std::vector<std::string> command, int line)
  {
    Wait(m_step + steps, {std::move(command), line, std::string()});
  }

  // The order within a step rests on std::multimap, which inserts a new entry behind those with an
  // equal key.
  void TestScript::Wait(int step, Pending pending)
  {
    // A step already gone is due at the next BeforeStep, behind what is
    // due there already, as it would be in a list in scheduling order.
    m_pending.emplace(std::max(step, m_step), std::move(pending));
  }

  bool TestScript::WantsDraw() const { return Platform::ScreenshotPending(); }

  void TestScript::BeforeStep()
  {
    // Commands may schedule more; those due now run in this step too, after
    // the ones due before them. Only the front of the queue is looked at, so
    // a step costs what is due in it, not what waits for later.
    m_lookedAt = 0;
    while (!m_pending.empty())
    {
      ++m_lookedAt;
      auto first = m_pending.begin();
      if (first->first > m_step)
        break;
      // Taken out of the queue before it runs, because a "forget" command erases from the same
      // map. The loop comes to an end since a command run here queues new ones only TAP_STEPS
      // ahead.
      Pending pending = std::move(first->second);
      m_pending.erase(first);
      Run(pending);
    }
  }

  // The handlers return false for a command they cannot make sense of, which gets the general line
  // at the end. Where they have already logged a reason of their own they return true, so that one
  // failure does not give two lines.
  void TestScript::Run(const Pending &pending)
  {
    const std::vector<std::string> &c = pending.command;
    bool good = true;
    if (c[0] == "key")
      good = RunKey(c);
    else if (c[0] == "pad")
      good = RunPad(c);
    else if (c[0] == "screenshot" && c.size() == 2 && PlainFileName(c[1]))
    {
      // One picture is read back per drawn frame: a second request before it
      // would silently take the first one's place.
      if (Platform::ScreenshotPending())
      {
        if (m_runFailures.Take())
          Trace(TRACE_ERROR, "Script %s(%d): step %d: screenshot %s refused: %s still waits for its picture",
                LogText(m_source).c_str(), pending.line, m_step, LogText(c[1]).c_str(), LogText(m_screenshotName).c_str());
      }
      else
      {
        // Kept because the picture is written later: AfterStep needs the name for its log line,
        // and so does the refusal above.
        m_screenshotName = c[1];
        Platform::RequestScreenshot(m_screenshotFolder + "/" + c[1] + ".png");
      }
    }
    else if (c[0] == "watch" && c.size() >= 2)
    {
      // Emplace leaves an existing count alone, so watching an archetype twice does not report its
      // objects as new.
      for (size_t i = 1; i < c.size(); ++i)
        m_watched.emplace(c[i], 0);
    }
    else if (c[0] == "forget" && c.size() >= 2)
    {
      for (size_t i = 1; i < c.size(); ++i)
        Forget(c[i]);
    }
    else if (c[0] == "report" && c.size() == 1)
    {
      std::string text = MatchReport();
      Trace(TRACE_DEBUG, "Script: step %d: report %s", m_step, text.c_str());
    }
    else if (c[0] == "log")
    {
      // The script's own words: plain text shows as it is, anything else
      // quoted and cut, so it stays one line of the log.
      Trace(TRACE_DEBUG, "Script: step %d: %s", m_step, LogText(Join(c, 1)).c_str());
    }
    else if (c[0] == "quit" && c.size() == 1)
    {
      Trace(TRACE_DEBUG, "Script: step %d: quit", m_step);
      // The quit only enters the event queue here; other commands due in this step still run after
      // it.
      Platform::PushQuitEvent();
    }
    else
      good = false;
    // Take is asked only after a failure, so commands that ran do not use up the lines it allows.
    if (!good && m_runFailures.Take())
      Trace(TRACE_ERROR, "Script %s(%d): cannot run %s", LogText(m_source).c_str(), pending.line, LogQuote(Join(c, 0)).c_str());
  }

  bool TestScript::RunKey(const std::vector<std::string> &c)
  {
    if (c.size() != 3)
      return false;
    int key = KeyCode(c[1]);
    if (!key)
      return false;
    if (c[2] == "down" || c[2] == "tap")
      Platform::PushKeyEvent(key, true);
    else if (c[2] == "up")
      Platform::PushKeyEvent(key, false);
    else
      return false;
    // The release repeats the key's name as written, so it resolves to the same code. A tap of an
    // unknown key has returned before this and queues nothing.
    if (c[2] == "tap")
      Later(TAP_STEPS, {"key", c[1], "up"}, 0);
    return true;
  }

  // Buttons add up in m_padButtons across commands: after "press A" and "press B" both are held,
  // and "release A" leaves B down. Sticks and triggers are sent as given, with nothing remembered
  // here.
  bool TestScript::RunPad(const std::vector<std::string> &c)
  {
    if (c.size() < 2)
      return false;
    if (c[1] == "attach" && c.size() == 2)
    {
      if (!m_pad)
        m_pad = std::make_unique<Platform::VirtualPad>();
      if (!m_pad->Attach())
      {
        if (m_runFailures.Take())
          Trace(TRACE_ERROR, "Script: step %d: the virtual pad cannot be attached", m_step);
        // The command itself was well formed and its failure is logged above, so Run has nothing
        // to add.
        return true;
      }
      Trace(TRACE_DEBUG, "Script: step %d: virtual pad attached", m_step);
      return true;
    }
    if (c[1] == "detach" && c.size() == 2)
    {
      if (m_pad)
        m_pad->Detach();
      return true;
    }
    // Attach and detach are handled above because they must work without an attached pad; whatever
    // follows needs one. A misspelled pad command given with no pad attached is therefore reported
    // as a missing pad.
    if (!m_pad || !m_pad->IsAttached())
    {
      if (m_runFailures.Take())
        Trace(TRACE_ERROR, "Script: step %d: no virtual pad is attached", m_step);
      return true;
    }
    if ((c[1] == "press" || c[1] == "release" || c[1] == "tap") && c.size() == 3)
    {
      unsigned mask = ButtonMask(c[2]);
      if (!mask)
        return false;
      if (c[1] == "release")
        m_padButtons &= ~mask;
      else
        m_padButtons |= mask;
      // The whole button state is sent each time, not just the change.
      m_pad->SetButtons(static_cast<uint16_t>(m_padButtons));
      if (c[1] == "tap")
        Later(TAP_STEPS, {"pad", "release", c[2]}, 0);
      return true;
    }
    int v[4] = {0, 0, 0, 0};
    if (c[1] == "sticks" && c.size() == 6)
    {
      // All four values are read and checked against the signed 16-bit range before the pad is
      // touched, so one bad number leaves the sticks where they were.
      for (int i = 0; i < 4; ++i)
        if (!ReadInt(c[2 + static_cast<size_t>(i)], v[i]) || v[i] < -32768 || v[i] > 32767)
          return false;
      m_pad->SetThumbs(static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]),
                       static_cast<int16_t>(v[3]));
      return true;
    }
    if (c[1] == "triggers" && c.size() == 4)
    {
      // Trigger values must fit the unsigned byte they are cast to below; 256 would otherwise wrap
      // to 0.
      for (int i = 0; i < 2; ++i)
        if (!ReadInt(c[2 + static_cast<size_t>(i)], v[i]) || v[i] < 0 || v[i] > 255)
          return false;
      m_pad->SetTriggers(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]));
      return true;
    }
    return false;
  }

  // While this runs, m_step is still the number of the step just finished, so rules that fire
  // count from m_step + 1. A level entered in step 7 with a delay of 0 has its command due at step
  // 8, in the next BeforeStep.
  void TestScript::AfterStep()
  {
    if (g_Engine && g_Engine->m_levelsEntered != m_levelsEntered)
    {
      m_levelsEntered = g_Engine->m_levelsEntered;
      const std::string &level = g_Engine->m_currentLevel;
      Trace(TRACE_DEBUG, "Script: step %d: level %s entered", m_step, LogText(level).c_str());
      // With the counts at zero, objects of a watched archetype found in the new level count as
      // appearing again, even if the old level had some. For the same reason, those left behind
      // with the old level get no "gone" line. It has to happen before ScanWatched.
      for (auto &watched : m_watched)
        watched.second = 0;
      for (const Rule &rule : m_rules)
        if (rule.trigger == Trigger::Level && rule.subject == level)
          Schedule(rule, m_step + 1);
    }
    ScanWatched();
    if (Platform::ScreenshotsWritten() != m_screenshotsWritten)
    {
      m_screenshotsWritten = Platform::ScreenshotsWritten();
      Trace(TRACE_DEBUG, "Script: step %d: screenshot %s saved as %s", m_step, LogText(m_screenshotName).c_str(),
            LogText(Platform::LastScreenshot()).c_str());
    }
    // Last, so that the log lines and schedules above all refer to the same step.
    ++m_step;
  }

  // Removes the rules and their waiting commands but leaves m_watched and m_appearances alone, so
  // the archetype's coming and going is still logged and counted.
  void TestScript::Forget(const std::string &archetype)
  {
    std::erase_if(m_rules, [&](const Rule &rule) {
      return rule.OnAppearance() && rule.subject == archetype;
    });
    std::erase_if(m_pending, [&](const auto &due) { return due.second.origin == archetype; });
  }

  // Counts the living objects of each watched archetype over all spaces, then compares with the
  // counts of the last scan. Going from 0 to 3 is one appearance, from 3 to 5 is none, from 5 to 0
  // logs "gone", and from 0 to 1 is the second appearance.
  void TestScript::ScanWatched()
  {
    if (m_watched.empty() || !g_Engine)
      return;
    std::map<std::string, int> counts;
    std::map<std::string, std::string> where;
    for (GameSpace *space : g_Engine->GetSpaces())
    {
      ObjectPool &objects = space->GetObjectPool();
      for (std::uint32_t i = 0; i < objects.Count(); ++i)
      {
        GameObject *object = objects.GetAs<GameObject>(i);
        if (!object->m_alive || !m_watched.count(object->m_archetype))
          continue;
        // The first object found decides which space the log line names, even when others stand
        // elsewhere.
        if (counts[object->m_archetype]++ == 0)
          where[object->m_archetype] = space->GetName();
      }
    }
    for (auto &watched : m_watched)
    {
      int now = counts.count(watched.first) ? counts[watched.first] : 0;
      if (now > 0 && watched.second == 0)
      {
        Trace(TRACE_DEBUG, "Script: step %d: %s appeared in %s", m_step, LogText(watched.first).c_str(),
              LogText(where[watched.first]).c_str());
        // Counts on across level changes, since AfterStep clears only m_watched. A First rule thus
        // fires once in the whole script, and an Nth rule with count 2 fires when this reaches 2.
        const int seen = ++m_appearances[watched.first];
        // Schedule adds to m_pending and leaves m_rules as it is, so looping over the rules stays
        // valid.
        for (const Rule &rule : m_rules)
          if (rule.subject == watched.first &&
              (rule.trigger == Trigger::Appear || (rule.trigger == Trigger::First && seen == 1) ||
               (rule.trigger == Trigger::Nth && seen == rule.count)))
            Schedule(rule, m_step + 1);
      }
      else if (now == 0 && watched.second > 0)
        Trace(TRACE_DEBUG, "Script: step %d: %s gone", m_step, LogText(watched.first).c_str());
      watched.second = now;
    }
  }
}
