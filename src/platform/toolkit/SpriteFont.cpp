/*
 * Loads a bitmap font from a memory block and lays out, measures and draws text with it through a
 * SpriteBatch. Loading checks the block as it reads it, turns the coverage sheet into a texture
 * and keeps the glyph table sorted by character, which the binary searches depend on. Drawing and
 * measuring share one layout walk that hands each glyph and its pen position to a callback, so
 * both agree on where glyphs fall. Characters without a glyph fall back to the default glyph, or
 * are skipped when there is none.
 */
#include "platform/toolkit/SpriteFont.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>

#include "platform/toolkit/SpriteFontFormat.h"

namespace Platform
{
  namespace
  {
    class Reader
    {
    public:
      Reader(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
      template <typename T> bool Read(T &out)
      {
        // The offset moves only after this test passes, so it never exceeds the size and the
        // unsigned subtraction cannot wrap. A failed read leaves both the output and the offset as
        // they were.
        if (m_size - m_offset < sizeof(T))
          return false;
        std::memcpy(&out, m_data + m_offset, sizeof(T));
        m_offset += sizeof(T);
        return true;
      }
      size_t Remaining() const { return m_size - m_offset; }
      const uint8_t *Here() const { return m_data + m_offset; }

    private:
      const uint8_t *m_data;
      size_t m_size;
      size_t m_offset = 0;
    };

    // The range test comes before the cast because wint_t can be 16 bits wide: 0x10020 would be
    // cut to 0x20 and taken for a space.
    bool IsBlank(uint32_t character) { return character < 0x10000 && std::iswspace(static_cast<wint_t>(character)); }
  }

  std::unique_ptr<SpriteFont> SpriteFont::FromMemory(GpuDevice *device, const uint8_t *data, size_t size,
                                                     const char *name)
  {
    // Null data counts as an empty block, so the magic read fails and the caller gets null.
    Reader reader(data, data ? size : 0);
    char magic[8] = {};
    uint32_t count = 0;
    // The product is taken in 64 bits so that a huge count cannot wrap and slip under the bytes
    // remaining.
    if (!reader.Read(magic) || std::memcmp(magic, SpriteFontFormat::kMagic, 8) != 0 || !reader.Read(count) ||
        static_cast<uint64_t>(count) * SpriteFontFormat::kGlyphBytes > reader.Remaining())
    {
      GpuReport("sprite font: %s is not a sprite font", name);
      return nullptr;
    }
    std::unique_ptr<SpriteFont> font(new SpriteFont());
    font->m_glyphs.resize(count);
    for (Glyph &glyph : font->m_glyphs)
    {
      // These reads go unchecked because the count was already held against the remaining bytes;
      // kGlyphBytes must therefore cover all the fields read here.
      reader.Read(glyph.character);
      reader.Read(glyph.subrect.left);
      reader.Read(glyph.subrect.top);
      reader.Read(glyph.subrect.right);
      reader.Read(glyph.subrect.bottom);
      reader.Read(glyph.xOffset);
      reader.Read(glyph.yOffset);
      reader.Read(glyph.xAdvance);
    }
    uint32_t defaultCharacter = 0, width = 0, height = 0;
    // Both sides are capped before their product is formed, and the sheet must hold one byte per
    // pixel.
    if (!reader.Read(font->m_lineSpacing) || !reader.Read(defaultCharacter) || !reader.Read(width) ||
        !reader.Read(height) || width == 0 || height == 0 || width > SpriteFontFormat::kMaxSheetSide ||
        height > SpriteFontFormat::kMaxSheetSide || reader.Remaining() < static_cast<size_t>(width) * height)
    {
      GpuReport("sprite font: %s is cut short or its sheet is malformed", name);
      return nullptr;
    }
    for (size_t i = 0; i < font->m_glyphs.size(); ++i)
    {
      const Glyph &glyph = font->m_glyphs[i];
      const Rect &r = glyph.subrect;
      bool inside = r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom &&
                    r.right <= static_cast<int32_t>(width) && r.bottom <= static_cast<int32_t>(height);
      // Strictly ascending, so duplicates are refused too. Empty rectangles pass, and right or
      // bottom may equal the sheet's side.
      bool sorted = i == 0 || font->m_glyphs[i - 1].character < glyph.character;
      if (!inside || !sorted)
      {
        GpuReport("sprite font: %s has a malformed glyph (character %u)", name, glyph.character);
        return nullptr;
      }
    }
    // The sheet is coverage only; as a pre-multiplied white texture every
    // channel carries it.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    const uint8_t *coverage = reader.Here();
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
      std::memset(&pixels[i * 4], coverage[i], 4);
    Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = Format::R8G8B8A8_UNorm;
    desc.bindFlags = BindShaderResource;
    SubresourceData initial{pixels.data(), width * 4};
    font->m_texture = device->CreateTexture2D(desc, &initial);
    if (font->m_texture)
      font->m_view = device->CreateShaderResourceView(font->m_texture.get());
    // One test covers both failures, since without a texture no view is made.
    if (!font->m_view)
    {
      GpuReport("sprite font: %s: cannot make its texture", name);
      return nullptr;
    }
    // Left until the glyph vector has its final size, because the default is kept as a pointer
    // into it.
    font->SetDefaultCharacter(defaultCharacter);
    return font;
  }

  // Zero, or a character the font lacks, clears the default.
  void SpriteFont::SetDefaultCharacter(uint32_t character)
  {
    m_defaultGlyph = nullptr;
    auto it = std::lower_bound(m_glyphs.begin(), m_glyphs.end(), character,
                               [](const Glyph &g, uint32_t c) { return g.character < c; });
    if (character != 0 && it != m_glyphs.end() && it->character == character)
      m_defaultGlyph = &*it;
  }

  // Ignores the default glyph, so false can still mean that something is drawn in the character's
  // place.
  bool SpriteFont::ContainsCharacter(uint32_t character) const
  {
    auto it = std::lower_bound(m_glyphs.begin(), m_glyphs.end(), character,
                               [](const Glyph &g, uint32_t c) { return g.character < c; });
    return it != m_glyphs.end() && it->character == character;
  }

  const SpriteFont::Glyph *SpriteFont::FindGlyph(uint32_t character) const
  {
    auto it = std::lower_bound(m_glyphs.begin(), m_glyphs.end(), character,
                               [](const Glyph &g, uint32_t c) { return g.character < c; });
    if (it != m_glyphs.end() && it->character == character)
      return &*it;
    return m_defaultGlyph;
  }

  // The callback gets x with the glyph's xOffset applied but y as the top of the line; callers add
  // yOffset themselves.
  template <typename Action> void SpriteFont::ForEachGlyph(std::u32string_view text, Action action, bool skipBlank) const
  {
    float x = 0.0f, y = 0.0f;
    for (char32_t character : text)
    {
      if (character == U'\r')
        continue;
      if (character == U'\n')
      {
        x = 0.0f;
        y += m_lineSpacing;
        continue;
      }
      const Glyph *glyph = FindGlyph(character);
      if (!glyph)
        continue;
      // With the pen at 10, an xOffset of -2, a width of 7 and an xAdvance of 1, the glyph sits at
      // 8 and the pen ends at 16. At the start of a line the same offset is held at 0.
      x += glyph->xOffset;
      if (x < 0.0f)
        x = 0.0f;
      const float width = static_cast<float>(glyph->subrect.right - glyph->subrect.left);
      const float height = static_cast<float>(glyph->subrect.bottom - glyph->subrect.top);
      const float advance = width + glyph->xAdvance;
      // A skipped blank still moves the pen below; one whose rectangle exceeds a pixel either way
      // is passed on.
      if (!skipBlank || !IsBlank(character) || width > 1.0f || height > 1.0f)
        action(*glyph, character, x, y);
      x += advance;
    }
  }

  // Every glyph is drawn at the same position with its layout offset folded into the origin, so
  // rotation and scale act on the string as a whole. The batch queues a raw texture pointer, so
  // the font must live until the batch ends.
  void SpriteFont::DrawString(SpriteBatch *batch, std::u32string_view text, Float2 position, Float4 color,
                              float rotation, Float2 origin, Float2 scale, SpriteEffects effects,
                              float layerDepth) const
  {
    if (!batch)
      return;
    const unsigned flip = static_cast<unsigned>(effects) & 3u;
    // Which way each axis runs, and which axes are mirrored, per flip.
    const float direction[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    const float mirrored[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    Float2 base = origin;
    if (flip)
    {
      const Float2 size = MeasureString(text);
      base.x -= size.x * mirrored[flip][0];
      base.y -= size.y * mirrored[flip][1];
    }
    ForEachGlyph(
      text,
      [&](const Glyph &glyph, char32_t, float x, float y) {
        // Unflipped, a larger x gives a smaller origin and so moves the glyph right. Mirrored
        // horizontally with a zero origin, the first glyph, 8 wide in a string of 30, gets 0 - 30
        // + 8 = -22 and spans 22 to 30, the far end.
        Float2 offset{x * direction[flip][0] + base.x, (y + glyph.yOffset) * direction[flip][1] + base.y};
        if (flip)
        {
          offset.x += static_cast<float>(glyph.subrect.right - glyph.subrect.left) * mirrored[flip][0];
          offset.y += static_cast<float>(glyph.subrect.bottom - glyph.subrect.top) * mirrored[flip][1];
        }
        batch->Draw(m_view.get(), position, &glyph.subrect, color, rotation, offset, scale, effects, layerDepth);
      },
      true);
  }

  // The width leaves out the last glyph's xAdvance, and a trailing newline adds no height because
  // only glyphs reach the callback.
  Float2 SpriteFont::MeasureString(std::u32string_view text) const
  {
    Float2 result;
    ForEachGlyph(
      text,
      [&](const Glyph &glyph, char32_t character, float x, float y) {
        const float w = static_cast<float>(glyph.subrect.right - glyph.subrect.left);
        float h = static_cast<float>(glyph.subrect.bottom - glyph.subrect.top) + glyph.yOffset;
        // A line is at least the line spacing tall. With a spacing of 20, a second-line glyph 18
        // high at yOffset 5 gives 23, for a total of 43.
        h = IsBlank(character) ? m_lineSpacing : std::max(h, m_lineSpacing);
        result.x = std::max(result.x, x + w);
        result.y = std::max(result.y, y + h);
      },
      false);
    return result;
  }
}
