#pragma once

#include <cstddef>
#include <string_view>
#include <string>

namespace Framework
{
  // A text from a file or a script as a log line may quote it, for the
  // reader: between double quotes, cut after `shown` bytes (the whole length
  // follows the quote), escaped as the log escapes every line and with '"'
  // and '\' escaped too, so where the text starts and ends is plain. The log
  // itself keeps every line one line of plain text, quoted or not.
  std::string LogQuote(std::string_view text, std::size_t shown = 60);

  // The same for a text that logs have always shown bare (a path, a line an
  // input script asks to log): plain printable ASCII without '"' or '\' and
  // no longer than `shown` stays as it is; anything else is quoted as above.
  std::string LogText(std::string_view text, std::size_t shown = 200);
}
