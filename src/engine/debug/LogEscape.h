#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace Framework
{
  // The one escaping every log line passes, whichever sink writes it (the
  // trace log, the assert printer) and whatever a caller quoted: a line of
  // the log holds printable ASCII only, so no name from a file or a script
  // can paint the terminal or start a line of its own. A line feed, carriage
  // return and tab are written "\n", "\r" and "\t"; every other control byte
  // and every byte outside printable ASCII as "\x" and two lower-case hex
  // digits ("\x1b", "\xc3\xa9"). A backslash stays as it is unless `quoted`
  // (paths keep their look; without a line break it cannot forge a line);
  // with `quoted`, '"' and '\' are escaped too, for text between quotes.
  void AppendLogEscaped(std::string &out, std::string_view text, bool quoted = false);

  // A printf-style message at any length: nothing is cut here, so the one
  // cut of a line comes after escaping (LogMessageText).
  std::string FormatLogText(const char *format, va_list args);

  // The most a line of the log shows of a message, in escaped bytes (the
  // header, the note of a cut and the line end come on top). A name a file
  // or a script gives can be megabytes long; a line of that length buries
  // the log and makes it unreadable to every tool that reads it by lines.
  constexpr std::size_t LOG_TEXT_LIMIT = 4096;
  // Of those, the most that shows the message's end: a message names a
  // thing first and says what became of it last, and a long name in the
  // middle must not take the reason with it.
  constexpr std::size_t LOG_TEXT_TAIL = 1024;

  // A message as a sink writes it, before the line end the sink adds: the
  // text escaped, except the line feeds a format itself ends with
  // ("TraceLog Started\n"), which stay raw, as many as the format has and
  // the text still ends with. Only a literal of the program's own can end a
  // format, so no caller's data can place a raw line break. A message
  // longer than LOG_TEXT_LIMIT once escaped keeps its start and its last
  // LOG_TEXT_TAIL bytes, with " ... (N bytes left out) ... " between them
  // counting the message's bytes that are not shown; no escape is cut.
  std::string LogMessageText(std::string_view text, const char *format);
}
