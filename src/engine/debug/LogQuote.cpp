/*
 * Renders text for a log line, quoted and shortened when its length or bytes call for it; the cut
 * counts bytes before escaping, so the quoted result can be longer than `shown`.
 */
#include "engine/debug/LogQuote.h"

#include "engine/debug/LogEscape.h"

namespace Framework
{
  std::string LogQuote(std::string_view text, std::size_t shown)
  {
    const bool cut = text.size() > shown;
    std::string out = "\"";
    AppendLogEscaped(out, text.substr(0, shown), true);
    if (cut)
      out += "...";
    out += '"';
    if (cut)
      out += " (" + std::to_string(text.size()) + " bytes)";
    return out;
  }

  std::string LogText(std::string_view text, std::size_t shown)
  {
    // An empty text counts as plain and stays empty, without quotes.
    bool plain = text.size() <= shown;
    for (std::size_t i = 0; plain && i < text.size(); ++i)
    {
      const auto c = static_cast<unsigned char>(text[i]);
      plain = c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    }
    return plain ? std::string(text) : LogQuote(text, shown);
  }
}
