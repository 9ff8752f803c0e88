#include "engine/debug/LogQuote.h"

namespace Framework
{
  std::string LogQuote(std::string_view text, std::size_t shown)
  {
    static const char HEX[] = "0123456789abcdef";
    const bool cut = text.size() > shown;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < shown; ++i)
    {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == '"' || c == '\\')
      {
        out += '\\';
        out += static_cast<char>(c);
      }
      else if (c < 0x20 || c >= 0x7f)
      {
        out += "\\x";
        out += HEX[c >> 4];
        out += HEX[c & 15];
      }
      else
        out += static_cast<char>(c);
    }
    if (cut)
      out += "...";
    out += '"';
    if (cut)
      out += " (" + std::to_string(text.size()) + " bytes)";
    return out;
  }

  std::string LogText(std::string_view text, std::size_t shown)
  {
    bool plain = text.size() <= shown;
    for (std::size_t i = 0; plain && i < text.size(); ++i)
    {
      const auto c = static_cast<unsigned char>(text[i]);
      plain = c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    }
    return plain ? std::string(text) : LogQuote(text, shown);
  }
}
