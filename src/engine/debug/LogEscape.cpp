#include "engine/debug/LogEscape.h"

#include <cstdio>
#include <cstring>

namespace Framework
{
  void AppendLogEscaped(std::string &out, std::string_view text, bool quoted)
  {
    static const char HEX[] = "0123456789abcdef";
    for (const char ch : text)
    {
      const auto c = static_cast<unsigned char>(ch);
      if (c == '\n')
        out += "\\n";
      else if (c == '\r')
        out += "\\r";
      else if (c == '\t')
        out += "\\t";
      else if (c < 0x20 || c >= 0x7f)
      {
        out += "\\x";
        out += HEX[c >> 4];
        out += HEX[c & 15];
      }
      else
      {
        if (quoted && (c == '"' || c == '\\'))
          out += '\\';
        out += ch;
      }
    }
  }

  std::string FormatLogText(const char *format, va_list args)
  {
    if (!format)
      return {};
    char small[512];
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(small, sizeof(small), format, args);
    std::string text;
    if (size > 0 && static_cast<std::size_t>(size) < sizeof(small))
      text.assign(small, static_cast<std::size_t>(size));
    else if (size > 0)
    {
      text.resize(static_cast<std::size_t>(size));
      std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
  }

  std::string LogMessageText(std::string_view text, const char *format)
  {
    std::size_t raw = 0;
    if (format)
      for (std::size_t at = std::strlen(format); at > 0 && format[at - 1] == '\n'; --at)
        ++raw;
    std::size_t ends = 0;
    while (ends < raw && ends < text.size() && text[text.size() - 1 - ends] == '\n')
      ++ends;
    std::string out;
    out.reserve(text.size() + 16);
    AppendLogEscaped(out, text.substr(0, text.size() - ends));
    out.append(ends, '\n');
    return out;
  }
}
