// Bakes a TrueType font into the game's ".spritefont" sheet format.
//   fontbake <font.ttf> <pixel height> <output.spritefont>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "platform/toolkit/SpriteFontFormat.h"

namespace
{
  // Filled in stages: the rasterising loop sets everything but the rectangle, the packing loop
  // sets the rectangle, and the last loops copy the bitmap into the sheet and the numbers into the
  // file.
  struct Glyph
  {
    uint32_t character;
    // Texels in the sheet; right and bottom are exclusive, so right - left is the width.
    int32_t left, top, right, bottom;
    float xOffset, yOffset, xAdvance;
    std::vector<uint8_t> bitmap;
    int width, height;
  };

  // An empty file fails too, so the font parser is not handed an empty vector.
  bool ReadFile(const char *path, std::vector<uint8_t> &bytes)
  {
    FILE *file = std::fopen(path, "rb");
    if (!file)
      return false;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
      bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return !bytes.empty();
  }

  // Appends the value as it lies in memory, so T must be a plain number type and the file takes
  // the host's byte order. The argument's type sets the field's size, hence the casts at the
  // calls.
  template <typename T> void Put(std::vector<uint8_t> &out, const T &value)
  {
    const auto *bytes = reinterpret_cast<const uint8_t *>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
  }
}

int main(int argc, char **argv)
{
  if (argc != 4)
  {
    std::fprintf(stderr, "usage: fontbake <font.ttf> <pixel height> <output.spritefont>\n");
    return 2;
  }
  std::vector<uint8_t> ttf;
  if (!ReadFile(argv[1], ttf))
  {
    std::fprintf(stderr, "fontbake: cannot read %s\n", argv[1]);
    return 1;
  }
  // Text that does not start with a number gives 0, which the height test below turns down.
  const float pixelHeight = std::strtof(argv[2], nullptr);
  // stb_truetype keeps a pointer into ttf, so the vector must stay alive and unresized while info
  // is in use.
  stbtt_fontinfo info;
  if (pixelHeight <= 0.0f || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
  {
    std::fprintf(stderr, "fontbake: %s is not a usable font\n", argv[1]);
    return 1;
  }
  const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  // Descent is normally negative, so subtracting it adds to the spacing. With ascent 1500, descent
  // -500, gap 200 and height 32, the scale is 0.016, the baseline 24 and the line spacing 35.
  const float baseline = std::round(static_cast<float>(ascent) * scale);
  const float lineSpacing = std::round(static_cast<float>(ascent - descent + lineGap) * scale);

  // Printable ASCII, Latin-1 and the replacement character.
  std::vector<uint32_t> characters;
  for (uint32_t c = 32; c < 127; ++c)
    characters.push_back(c);
  // Starts at 160 because 127 to 159 are control codes.
  for (uint32_t c = 160; c < 256; ++c)
    characters.push_back(c);
  characters.push_back(0xFFFD);

  std::vector<Glyph> glyphs;
  for (uint32_t c : characters)
  {
    // Index 0 means the font lacks the character, which is then left out. The two spaces stay
    // regardless, because their advance matters even without a shape.
    if (c != 32 && c != 160 && stbtt_FindGlyphIndex(&info, static_cast<int>(c)) == 0)
      continue;
    Glyph glyph{};
    glyph.character = c;
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, static_cast<int>(c), &advance, &bearing);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&info, static_cast<int>(c), scale, scale, &x0, &y0, &x1, &y1);
    glyph.width = std::max(0, x1 - x0);
    glyph.height = std::max(0, y1 - y0);
    if (glyph.width > 0 && glyph.height > 0)
    {
      glyph.bitmap.assign(static_cast<size_t>(glyph.width) * glyph.height, 0);
      stbtt_MakeCodepointBitmap(&info, glyph.bitmap.data(), glyph.width, glyph.height, glyph.width, scale, scale,
                                static_cast<int>(c));
    }
    else
      glyph.width = glyph.height = 0;
    const float advancePixels = std::round(static_cast<float>(advance) * scale);
    glyph.xOffset = static_cast<float>(x0);
    // The box is measured from the baseline with y growing downwards, so y0 is negative above it:
    // baseline 24 and y0 -18 put the bitmap 6 below the top of the line.
    glyph.yOffset = baseline + static_cast<float>(y0);
    // Only what is left of the advance after offset and width: advance 12, offset 1 and width 9
    // store 2. It can be negative when the shape overhangs.
    glyph.xAdvance = advancePixels - glyph.xOffset - static_cast<float>(glyph.width);
    glyphs.push_back(std::move(glyph));
  }

  // Shelf packing into a sheet 1024 wide, one texel of gap around each glyph.
  const int sheetWidth = 1024;
  int x = 1, y = 1, shelf = 0;
  for (Glyph &glyph : glyphs)
  {
    // At x 1000 a glyph 30 wide would need 1031, so it opens a new shelf below the tallest glyph
    // of the current one.
    if (x + glyph.width + 1 > sheetWidth)
    {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    glyph.left = x;
    glyph.top = y;
    glyph.right = x + glyph.width;
    glyph.bottom = y + glyph.height;
    x += glyph.width + 1;
    shelf = std::max(shelf, glyph.height);
  }
  int sheetHeight = 1;
  // Rounds up to a power of two, counting the gap under the last shelf: y 60 and shelf 20 need 81
  // rows and get 128.
  while (sheetHeight < y + shelf + 1)
    sheetHeight *= 2;
  std::vector<uint8_t> sheet(static_cast<size_t>(sheetWidth) * sheetHeight, 0);
  for (const Glyph &glyph : glyphs)
    for (int row = 0; row < glyph.height; ++row)
      std::memcpy(&sheet[static_cast<size_t>(glyph.top + row) * sheetWidth + glyph.left],
                  &glyph.bitmap[static_cast<size_t>(row) * glyph.width], static_cast<size_t>(glyph.width));

  std::vector<uint8_t> out;
  out.insert(out.end(), Platform::SpriteFontFormat::kMagic, Platform::SpriteFontFormat::kMagic + 8);
  Put(out, static_cast<uint32_t>(glyphs.size()));
  for (const Glyph &glyph : glyphs)
  {
    Put(out, glyph.character);
    Put(out, glyph.left);
    Put(out, glyph.top);
    Put(out, glyph.right);
    Put(out, glyph.bottom);
    Put(out, glyph.xOffset);
    Put(out, glyph.yOffset);
    Put(out, glyph.xAdvance);
  }
  Put(out, lineSpacing);
  Put(out, static_cast<uint32_t>('?'));
  Put(out, static_cast<uint32_t>(sheetWidth));
  Put(out, static_cast<uint32_t>(sheetHeight));
  out.insert(out.end(), sheet.begin(), sheet.end());

  // Written beside the target and renamed, so a reader never sees half a file.
  const std::string temporary = std::string(argv[3]) + ".tmp";
  FILE *file = std::fopen(temporary.c_str(), "wb");
  if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size())
  {
    std::fprintf(stderr, "fontbake: cannot write %s\n", temporary.c_str());
    if (file)
      std::fclose(file);
    return 1;
  }
  std::fclose(file);
  if (std::rename(temporary.c_str(), argv[3]) != 0)
  {
    std::fprintf(stderr, "fontbake: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
