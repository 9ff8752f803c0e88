/*
 * Turns a printf-style message into one bounded piece of printable text. FormatLogText expands the
 * message in full, then LogMessageText escapes it and, when it is too long, drops its middle. Both
 * that cut and AppendLogEscaped rest on AppendEscapedWithin, which measures with EscapedWidth
 * before it writes. The two must agree on each byte's width, or the limit would be counted
 * wrongly.
 */
#include "engine/debug/LogEscape.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Framework
{
  namespace
  {
    // The length of a byte's escape.
    std::size_t EscapedWidth(unsigned char c, bool quoted)
    {
      if (c == '\n' || c == '\r' || c == '\t')
        return 2;
      if (c < 0x20 || c >= 0x7f)
        return 4;
      return quoted && (c == '"' || c == '\\') ? 2 : 1;
    }

    // Escapes bytes of the text while their escapes fit in `room` more bytes
    // of output; how many bytes of the text were escaped.
    std::size_t AppendEscapedWithin(std::string &out, std::string_view text, bool quoted, std::size_t room)
    {
      static const char HEX[] = "0123456789abcdef";
      const std::size_t start = out.size();
      std::size_t done = 0;
      for (const char ch : text)
      {
        // Where char is signed, bytes from 0x80 up are negative, and the shift below would index
        // outside HEX without this cast.
        const auto c = static_cast<unsigned char>(ch);
        const bool control = c < 0x20 || c >= 0x7f;
        const std::size_t width = EscapedWidth(c, quoted);
        if (out.size() - start + width > room)
          break;
        if (c == '\n')
          out += "\\n";
        else if (c == '\r')
          out += "\\r";
        else if (c == '\t')
          out += "\\t";
        else if (control)
        {
          out += "\\x";
          out += HEX[c >> 4];
          out += HEX[c & 15];
        }
        else
        {
          if (width == 2)
            out += '\\';
          out += ch;
        }
        ++done;
      }
      return done;
    }
  }

  void AppendLogEscaped(std::string &out, std::string_view text, bool quoted)
  {
    AppendEscapedWithin(out, text, quoted, SIZE_MAX);
  }

  std::string FormatLogText(const char *format, va_list args)
  {
    if (!format)
      return {};
    char small[512];
    va_list again;
    // The first vsnprintf uses up args, so the second pass, for messages of 512 bytes or more,
    // needs its own copy. A negative size, which is a formatting error, gives an empty text.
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
    // A format of "%s" has no line feed of its own, so one that ends the text stays in the message
    // and is escaped.
    std::size_t ends = 0;
    while (ends < raw && ends < text.size() && text[text.size() - 1 - ends] == '\n')
      ++ends;
    const std::string_view message = text.substr(0, text.size() - ends);
    std::string out;
    out.reserve(std::min(message.size(), LOG_TEXT_LIMIT) + 40);
    const std::size_t head = AppendEscapedWithin(out, message, false, LOG_TEXT_LIMIT - LOG_TEXT_TAIL);
    // The end takes the room the start left, from the last byte back; when
    // it reaches the start, nothing is left out.
    std::size_t room = LOG_TEXT_LIMIT - out.size();
    // With 5000 plain bytes the start takes 3072, the tail walks back 1024 to byte 3976, and 904
    // are left out. With 4000 the tail meets the start at 3072 and the text is whole.
    std::size_t tail = message.size();
    while (tail > head && EscapedWidth(static_cast<unsigned char>(message[tail - 1]), false) <= room)
      room -= EscapedWidth(static_cast<unsigned char>(message[--tail]), false);
    if (tail > head)
      out += " ... (" + std::to_string(tail - head) + " bytes left out) ... ";
    AppendEscapedWithin(out, message.substr(tail), false, SIZE_MAX);
    out.append(ends, '\n');
    return out;
  }
}
