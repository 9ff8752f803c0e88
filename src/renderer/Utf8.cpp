/*
 * Decodes UTF-8 into code points, replacing a byte that begins no valid sequence with U+FFFD and
 * resuming at the byte after it.
 */
#include "renderer/Utf8.h"

namespace DirectVantor
{
  std::u32string DecodeUtf8(std::string_view text)
  {
    std::u32string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
      const unsigned char lead = static_cast<unsigned char>(text[i]);
      if (lead < 0x80)
      {
        out.push_back(lead);
        ++i;
        continue;
      }
      size_t length = 0;
      char32_t value = 0;
      // Smallest value that needs this length: C0 80 decodes to 0, below 0x80, so that overlong
      // form is refused.
      char32_t minimum = 0;
      if ((lead & 0xE0) == 0xC0)
        length = 2, value = lead & 0x1F, minimum = 0x80;
      else if ((lead & 0xF0) == 0xE0)
        length = 3, value = lead & 0x0F, minimum = 0x800;
      else if ((lead & 0xF8) == 0xF0)
        length = 4, value = lead & 0x07, minimum = 0x10000;
      // Length is still 0 for a stray continuation byte; the bound keeps a sequence cut off by the
      // end from being read past it.
      bool good = length != 0 && i + length <= text.size();
      for (size_t k = 1; good && k < length; ++k)
      {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
          good = false;
        else
          value = (value << 6) | (next & 0x3F);
      }
      if (good && (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)))
        good = false;
      if (!good)
      {
        out.push_back(U'\uFFFD');
        // One byte only, so E2 41 yields U+FFFD and then 'A'.
        ++i;
        continue;
      }
      out.push_back(value);
      i += length;
    }
    return out;
  }
}
