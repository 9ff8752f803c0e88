#include "engine/core/ProgramOptions.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TestRun.h"
#include "engine/debug/LogQuote.h"
#include "engine/debug/TraceLog.h"

namespace Framework
{
  namespace
  {
    struct Flag
    {
      const char *m_name;
      bool ProgramOptions::*m_field;
    };

    const Flag s_flags[] = {
      {"-editor", &ProgramOptions::m_editor},   {"-debug", &ProgramOptions::m_debug},
      {"-console", &ProgramOptions::m_console}, {"-novsync", &ProgramOptions::m_noVSync},
      {"-arena", &ProgramOptions::m_arena},     {"-testarena", &ProgramOptions::m_testArena},
    };

    // ReadTestOption's, for the suggestion only: it reads them itself.
    const char *const s_testOptions[] = {"-fastforward", "-inputscript", "-screenshots", "-level", "-grace"};

    // Edits (a letter left out, added, changed or two swapped) between two
    // names, case aside: "-fastfoward" is one from "-fastforward".
    std::size_t Distance(std::string_view a, std::string_view b)
    {
      auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
      };
      std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
      for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
      for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
      for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
        {
          d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
          if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
            d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
      return d[a.size()][b.size()];
    }

    // The option a mistyped one most likely meant, or "" when none is close.
    std::string Suggestion(std::string_view typed)
    {
      // No option is that long; the cut also bounds the work on a huge argument.
      if (typed.size() > 40)
        return std::string();
      std::vector<const char *> names;
      for (const Flag &flag : s_flags)
        names.push_back(flag.m_name);
      names.insert(names.end(), std::begin(s_testOptions), std::end(s_testOptions));
      std::string best;
      std::size_t bestDistance = 3;
      for (const char *name : names)
      {
        std::size_t distance = Distance(typed, name);
        // At most two edits, and fewer than half the option's letters: "-x"
        // means no option in particular.
        if (distance < bestDistance && distance * 2 < std::strlen(name))
        {
          best = name;
          bestDistance = distance;
        }
      }
      return best;
    }

    const Flag *FindFlag(const char *argument)
    {
      for (const Flag &flag : s_flags)
        if (std::strcmp(argument, flag.m_name) == 0)
          return &flag;
      return nullptr;
    }

    bool IsTestOption(const char *argument)
    {
      for (const char *name : s_testOptions)
        if (std::strcmp(argument, name) == 0)
          return true;
      return false;
    }

    // An argument that reads as an option name rather than a value: a dash
    // and a letter ("-30" and "-" are values).
    bool LooksLikeOption(const char *argument)
    {
      return argument[0] == '-' && std::isalpha(static_cast<unsigned char>(argument[1]));
    }

    // An option's name as the log shows it: bare while it is plain text.
    std::string Named(std::string_view argument)
    {
      return argument.empty() ? LogQuote(argument) : LogText(argument, 60);
    }

    std::string Meant(std::string_view typed)
    {
      std::string suggestion = Suggestion(typed);
      return suggestion.empty() ? std::string() : " (did you mean " + suggestion + "?)";
    }
  }

  ProgramOptions ReadProgramOptions(int argc, char **argv)
  {
    ProgramOptions options;
    for (int i = 1; i < argc; ++i)
    {
      const char *argument = argv[i];
      if (const Flag *flag = FindFlag(argument))
      {
        options.*(flag->m_field) = true;
        // None of these takes a value: a word after one ("-novsync 1") would
        // otherwise be read as a mistyped option of its own.
        if (i + 1 < argc && !LooksLikeOption(argv[i + 1]))
        {
          ++i;
          Trace(TRACE_ERROR, "%s takes no value; %s is left out", flag->m_name, LogQuote(argv[i]).c_str());
        }
        continue;
      }
      if (IsTestOption(argument))
      {
        ReadTestOption(argc, argv, i);
        continue;
      }
      // What follows a mistyped option ("-fastfoward 30") is most likely its
      // value: left out with it, so that it is not named a second time.
      const std::string name = Named(argument);
      if (LooksLikeOption(argument) && i + 1 < argc && !LooksLikeOption(argv[i + 1]))
      {
        ++i;
        Trace(TRACE_ERROR, "quorvik has no option %s%s; it is left out, and its value %s with it", name.c_str(),
              Meant(argument).c_str(), LogQuote(argv[i]).c_str());
      }
      else
        Trace(TRACE_ERROR, "quorvik has no option %s%s; it is left out", name.c_str(), Meant(argument).c_str());
    }
    return options;
  }
}
