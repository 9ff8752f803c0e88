#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gpu/GpuDevice.h"
#include "platform/toolkit/SpriteBatch.h"
#include "platform/toolkit/ToolkitTypes.h"

namespace Platform
{
  // A bitmap font: one sheet of glyphs drawn through a sprite batch. Text is a
  // string of code points; a character the font lacks is drawn as the default
  // character, or skipped when there is none.
  class SpriteFont
  {
  public:
    struct Glyph
    {
      uint32_t character = 0;
      Rect subrect;
      float xOffset = 0.0f;
      float yOffset = 0.0f;
      float xAdvance = 0.0f;
    };

    // Null, after reporting why, when the bytes are not a sprite font. The
    // bytes are read by the caller, through the one open every content file
    // takes; `name` is for the report.
    static std::unique_ptr<SpriteFont> FromMemory(GpuDevice *device, const uint8_t *data, size_t size,
                                                  const char *name);

    void DrawString(SpriteBatch *batch, std::u32string_view text, Float2 position, Float4 color, float rotation = 0.0f,
                    Float2 origin = {0, 0}, Float2 scale = {1, 1}, SpriteEffects effects = SpriteEffects_None,
                    float layerDepth = 0.0f) const;
    Float2 MeasureString(std::u32string_view text) const;

    float GetLineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float spacing) { m_lineSpacing = spacing; }
    uint32_t GetDefaultCharacter() const { return m_defaultGlyph ? m_defaultGlyph->character : 0; }
    // A character the font does not have clears the default (missing ones are skipped).
    void SetDefaultCharacter(uint32_t character);
    bool ContainsCharacter(uint32_t character) const;
    // The glyph of a character, else the default glyph, else null.
    const Glyph *FindGlyph(uint32_t character) const;
    const std::vector<Glyph> &GetGlyphs() const { return m_glyphs; }
    const GpuShaderResourceView *GetTexture() const { return m_view.get(); }

  private:
    SpriteFont() = default;
    template <typename Action> void ForEachGlyph(std::u32string_view text, Action action, bool skipBlank) const;

    std::vector<Glyph> m_glyphs;
    const Glyph *m_defaultGlyph = nullptr;
    float m_lineSpacing = 0.0f;
    std::unique_ptr<GpuTexture2D> m_texture;
    std::unique_ptr<GpuShaderResourceView> m_view;
  };
}
