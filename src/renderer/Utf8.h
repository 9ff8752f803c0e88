#pragma once

#include <string>
#include <string_view>

namespace DirectVantor
{
  // Decodes UTF-8 text to code points. A malformed sequence (a stray
  // continuation byte, a cut-off sequence, an overlong form, a surrogate or a
  // value past U+10FFFF) becomes one U+FFFD per bad byte, so it shows as the
  // font's default character or is skipped.
  std::u32string DecodeUtf8(std::string_view text);
}
