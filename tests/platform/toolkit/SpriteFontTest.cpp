#include "platform/gpu/GpuFixture.h"

#include <cstring>

#include "platform/toolkit/SpriteFont.h"
#include "platform/toolkit/SpriteFontFormat.h"

using namespace Platform;

namespace GpuTest
{
  namespace
  {
    struct GlyphSpec
    {
      uint32_t character;
      int32_t left, top, right, bottom;
      float xOffset, yOffset, xAdvance;
    };

    template <typename T> void Put(std::vector<uint8_t> &out, T value)
    {
      const auto *bytes = reinterpret_cast<const uint8_t *>(&value);
      out.insert(out.end(), bytes, bytes + sizeof(T));
    }

    std::vector<uint8_t> MakeFont(const std::vector<GlyphSpec> &glyphs, uint32_t defaultCharacter,
                                  uint32_t sheet = 64, float lineSpacing = 20.0f)
    {
      std::vector<uint8_t> out(SpriteFontFormat::kMagic, SpriteFontFormat::kMagic + 8);
      Put(out, static_cast<uint32_t>(glyphs.size()));
      for (const GlyphSpec &g : glyphs)
      {
        Put(out, g.character);
        Put(out, g.left), Put(out, g.top), Put(out, g.right), Put(out, g.bottom);
        Put(out, g.xOffset), Put(out, g.yOffset), Put(out, g.xAdvance);
      }
      Put(out, lineSpacing);
      Put(out, defaultCharacter);
      Put(out, sheet);
      Put(out, sheet);
      out.resize(out.size() + static_cast<size_t>(sheet) * sheet, 255);
      return out;
    }

    // ' ' is blank and 4 wide, 'A' 10 wide and 16 high, '?' 8 wide.
    const std::vector<GlyphSpec> kGlyphs = {
      {' ', 0, 0, 0, 0, 0, 0, 4},
      {'?', 20, 0, 28, 16, 0, 2, 1},
      {'A', 0, 0, 10, 16, 1, 2, 1},
    };

    class SpriteFontFile : public GpuSuite
    {
    protected:
      std::unique_ptr<SpriteFont> Load(const std::vector<uint8_t> &bytes)
      {
        return SpriteFont::FromMemory(s_device.get(), bytes.data(), bytes.size(), "test font");
      }
    };
  }

  TEST_F(SpriteFontFile, MeasuresLinesAndAdvances)
  {
    auto font = Load(MakeFont(kGlyphs, '?'));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetLineSpacing(), 20.0f);
    struct Case
    {
      std::u32string text;
      float width, height;
    };
    const Case cases[] = {
      {U"A", 11, 20},          // offset 1 + width 10; line spacing beats 16 + 2
      {U"AA", 23, 20},         // advance 1 + 10 + 1, then 1 + 10
      {U"A\nA", 11, 40},
      {U"A\r\nA", 11, 40},
      {U"", 0, 0},
      {U"\u00E9", 8, 20},      // missing: the default '?'
    };
    for (const Case &c : cases)
    {
      const Float2 size = font->MeasureString(c.text);
      EXPECT_FLOAT_EQ(size.x, c.width) << static_cast<uint32_t>(c.text.empty() ? 0 : c.text[0]);
      EXPECT_FLOAT_EQ(size.y, c.height);
    }
  }

  TEST_F(SpriteFontFile, MissingCharactersWithoutDefaultAreSkipped)
  {
    auto font = Load(MakeFont(kGlyphs, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetDefaultCharacter(), 0u);
    EXPECT_EQ(font->FindGlyph(0x4E00), nullptr);
    EXPECT_FLOAT_EQ(font->MeasureString(U"A\u4E00A").x, font->MeasureString(U"AA").x);
    font->SetDefaultCharacter('?');
    EXPECT_NE(font->FindGlyph(0x4E00), nullptr);
    font->SetDefaultCharacter('Z');  // not in the font: no default
    EXPECT_EQ(font->FindGlyph(0x4E00), nullptr);
  }

  TEST_F(SpriteFontFile, MalformedFilesAreRefused)
  {
    std::vector<uint8_t> good = MakeFont(kGlyphs, '?');
    std::vector<std::vector<uint8_t>> bad;
    bad.push_back({});
    bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 20));   // cut in the glyphs
    bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1));      // cut in the sheet
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';
    bad.push_back(magic);
    bad.push_back(MakeFont({{'A', 0, 0, 100, 16, 0, 0, 0}}, 0));            // glyph past the sheet
    bad.push_back(MakeFont({{'B', 0, 0, 1, 1, 0, 0, 0}, {'A', 0, 0, 1, 1, 0, 0, 0}}, 0));  // not sorted
    bad.push_back(MakeFont(kGlyphs, '?', 0));                               // empty sheet
    std::vector<uint8_t> huge = good;
    const uint32_t count = 0x40000000u;
    std::memcpy(&huge[8], &count, 4);
    bad.push_back(huge);
    for (size_t i = 0; i < bad.size(); ++i)
      EXPECT_EQ(Load(bad[i]), nullptr) << i;
    EXPECT_NE(Load(good), nullptr);
  }
}
