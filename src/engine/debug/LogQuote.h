#pragma once

#include <cstddef>
#include <string_view>
#include <string>

namespace Framework
{
  // A text from a file or a script as a log line may quote it: between double
  // quotes, cut after `shown` bytes (the whole length follows the quote), and
  // with '"', '\' and every byte that is not printable ASCII escaped ("\x1b"),
  // so a quoted line is one line of plain text whatever the input held.
  std::string LogQuote(std::string_view text, std::size_t shown = 60);

  // The same for a text that logs have always shown bare (a path, a line an
  // input script asks to log): plain printable ASCII without '"' or '\' and
  // no longer than `shown` stays as it is; anything else is quoted as above.
  std::string LogText(std::string_view text, std::size_t shown = 200);
}
