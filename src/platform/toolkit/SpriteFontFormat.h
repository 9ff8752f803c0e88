#pragma once

#include <cstdint>

// The ".spritefont" file, little-endian, as the font baker writes it:
//   char[8]  magic "QVSFONT1"
//   uint32   glyph count, then per glyph (sorted by character, 32 bytes):
//            uint32 character (a Unicode code point); int32 left, top, right,
//            bottom (texels of the sheet); float xOffset, yOffset, xAdvance
//   float    line spacing (pixels)
//   uint32   default character (0: none)
//   uint32   sheet width, sheet height
//   uint8    coverage, width x height, top row first
namespace Platform
{
  namespace SpriteFontFormat
  {
    constexpr char kMagic[8] = {'Q', 'V', 'S', 'F', 'O', 'N', 'T', '1'};
    constexpr uint32_t kGlyphBytes = 32;
    constexpr uint32_t kMaxSheetSide = 8192;
  }
}
