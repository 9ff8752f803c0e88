/*
 * Queues textured quads between Begin and End and draws them with as few texture changes as the
 * visible result allows. Draw records a sprite; at the end the quads are worked out on the CPU,
 * sorted, grouped by texture, copied to the vertex buffer in that order and drawn one run of equal
 * texture at a time. The queries about queued sprites share the same staged vertices and need an
 * open batch with its viewport already set. When the caller promises a cleared target, or the
 * sprites are opaque, blending can be replaced by plain writes.
 */
#include "platform/toolkit/SpriteBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/toolkit/CommonStates.h"

namespace Platform
{
  namespace
  {
    // Position times matrix, with the position on the left, which is why PrepareState uploads the
    // transform transposed.
    const char s_spriteVertexShader[] = R"(
layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec4 COLOR;
layout(location = 2) in vec2 TEXCOORD0;
layout(std140) uniform VSConstants0 { mat4 Transform; };
out vec4 vColor;
out vec2 vTexcoord;
void main()
{
  vColor = COLOR;
  vTexcoord = TEXCOORD0;
  gl_Position = ToTarget(vec4(POSITION, 1.0) * Transform);
}
)";

    // Alpha is not multiplied in here, so under the default blend of One and InvSrcAlpha both the
    // texture and the sprite colour must already be pre-multiplied.
    const char s_spritePixelShader[] = R"(
uniform sampler2D Texture0;
in vec4 vColor;
in vec2 vTexcoord;
out vec4 Target;
void main() { Target = texture(Texture0, vTexcoord) * vColor; }
)";

    // A sprite over opaque black leaves the alpha at one: writing that one
    // with the colour lets a software rasteriser skip reading the target
    // back, which a colour-only write mask would make it do.
    const char s_opaquePixelShader[] = R"(
uniform sampler2D Texture0;
in vec4 vColor;
in vec2 vTexcoord;
out vec4 Target;
void main() { Target = vec4((texture(Texture0, vTexcoord) * vColor).rgb, 1.0); }
)";

    // A sprite written onto opaque black and multiplied by a light texture
    // stretched over the viewport, as a multiply pass after it would: the
    // sprite's colour is first rounded as its target would have stored it,
    // and the light is read as that pass reads it.
    const char s_litPixelShader[] = R"(
uniform sampler2D Texture0;
uniform sampler2D Texture1;
layout(std140) uniform PSConstants0 { vec4 Picture; };
in vec4 vColor;
in vec2 vTexcoord;
out vec4 Target;
void main()
{
  vec4 colour = round(texture(Texture0, vTexcoord) * vColor * 255.0) / 255.0;
  Target = vec4(colour.rgb * StretchedOver(Texture1, Picture).rgb, 1.0);
}
)";

    // The two lowest flag bits hold the mirroring, so these flags start at the third bit.
    constexpr uint32_t kSourceInTexels = 4;
    constexpr uint32_t kDestSizeInPixels = 8;
    constexpr size_t kMinimumSprites = 2048;
    // The side, in viewport pixels, of the cells that judge which sprites may overlap.
    constexpr float kGroupCell = 16.0f;

    // Bit 0 of a corner's number is its x and bit 1 its y. RenderSprite mirrors by flipping these
    // bits, and the index pattern in EnsureBuffers counts on the same order.
    const float s_corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

    // The bounds in clip space (x0, y0, x1, y1) of a quad's four corners under
    // the transform; false when a corner lies behind the eye or is not a number.
    bool ClipBounds(const VertexPositionColorTexture *quad, const Float4x4 &transform, float bounds[4])
    {
      const auto &m = transform.m;
      // Starts inside out, so the first corner sets all four bounds.
      bounds[0] = bounds[1] = 3.4e38f;
      bounds[2] = bounds[3] = -3.4e38f;
      for (int corner = 0; corner < 4; ++corner)
      {
        const float *p = quad[corner].position;
        const float x = p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0];
        const float y = p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + m[3][1];
        const float w = p[0] * m[0][3] + p[1] * m[1][3] + p[2] * m[2][3] + m[3][3];
        // Written as a negated comparison so that a w that is not a number fails too. Dividing by
        // a w of zero or less would give a point that says nothing about where the quad lands.
        if (!(w > 1e-6f) || !std::isfinite(x) || !std::isfinite(y))
          return false;
        bounds[0] = std::min(bounds[0], x / w);
        bounds[1] = std::min(bounds[1], y / w);
        bounds[2] = std::max(bounds[2], x / w);
        bounds[3] = std::max(bounds[3], y / w);
      }
      return true;
    }

    // For row vectors the product applies a first and then b.
    Float4x4 MultiplyTransforms(const Float4x4 &a, const Float4x4 &b)
    {
      Float4x4 r;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
          float sum = 0.0f;
          for (int k = 0; k < 4; ++k)
            sum += a.m[i][k] * b.m[k][j];
          r.m[i][j] = sum;
        }
      return r;
    }
  }

  SpriteBatch::SpriteBatch(GpuDevice *device, GpuDeviceContext *context) : m_device(device), m_context(context)
  {
    m_vertexShader = device->CreateVertexShader(s_spriteVertexShader, sizeof(s_spriteVertexShader) - 1);
    m_pixelShader = device->CreatePixelShader(s_spritePixelShader, sizeof(s_spritePixelShader) - 1);
    // Offsets in bytes: three position floats end at 12, and four colour floats after them end at
    // 28.
    const InputElementDesc elements[] = {
      {"POSITION", 0, Format::R32G32B32_Float, 0},
      {"COLOR", 0, Format::R32G32B32A32_Float, 12},
      {"TEXCOORD", 0, Format::R32G32_Float, 28},
    };
    m_layout = device->CreateInputLayout(elements, 3, s_spriteVertexShader, sizeof(s_spriteVertexShader) - 1);
    // Room for the one mat4 of the vertex shader.
    m_constants = device->CreateBuffer({64, Usage::Dynamic, BindConstantBuffer, true}, nullptr);
    m_defaultBlend = device->CreateBlendState(CommonStates::MakeBlend(Blend::One, Blend::InvSrcAlpha));
    m_opaqueBlend = device->CreateBlendState(CommonStates::MakeBlend(Blend::One, Blend::Zero));
    SamplerDesc sampler;
    sampler.filter = Filter::MinMagMipLinear;
    m_defaultSampler = device->CreateSamplerState(sampler);
    DepthStencilDesc depth;
    depth.depthEnable = false;
    depth.depthWriteEnable = false;
    m_defaultDepth = device->CreateDepthStencilState(depth);
    RasterizerDesc raster;
    // Without depth clipping, a layer depth outside 0 to 1 does not make a sprite vanish.
    raster.depthClipEnable = false;
    m_defaultRasterizer = device->CreateRasterizerState(raster);
    // A failure here is not final, since Flush asks for the buffers again before it draws.
    EnsureBuffers(kMinimumSprites);
  }

  SpriteBatch::~SpriteBatch() = default;

  // Makes room for the given number of sprites and never shrinks. Returns false, with the old
  // buffers still in place, when the new ones cannot be made.
  bool SpriteBatch::EnsureBuffers(size_t spriteCount)
  {
    if (spriteCount <= m_spriteCapacity && m_vertices && m_indices)
      return true;
    // At least doubles, so a slowly growing queue does not make new buffers at each step: 2049
    // sprites after a capacity of 2048 give 4096.
    size_t capacity = std::max({spriteCount, m_spriteCapacity * 2, kMinimumSprites});
    std::vector<uint32_t> indices(capacity * 6);
    for (size_t i = 0; i < capacity; ++i)
    {
      const uint32_t v = static_cast<uint32_t>(i * 4);
      // Two triangles per quad sharing the edge between corners 1 and 2; sprite 1 gets 4, 5, 6, 5,
      // 7, 6. The indices are 32 bits wide because more than 16384 sprites need vertex numbers
      // above 65535.
      const uint32_t quad[6] = {v, v + 1, v + 2, v + 1, v + 3, v + 2};
      std::memcpy(&indices[i * 6], quad, sizeof(quad));
    }
    auto vertices = m_device->CreateBuffer(
      {static_cast<uint32_t>(capacity * 4 * sizeof(VertexPositionColorTexture)), Usage::Dynamic, BindVertexBuffer, true},
      nullptr);
    auto indexBuffer = m_device->CreateBuffer(
      {static_cast<uint32_t>(indices.size() * sizeof(uint32_t)), Usage::Default, BindIndexBuffer, false},
      indices.data());
    // Both buffers must exist before either member is replaced, so the pair and the capacity stay
    // in step.
    if (!vertices || !indexBuffer)
    {
      GpuReport("sprite batch: no room for %zu sprites", spriteCount);
      return false;
    }
    m_vertices = std::move(vertices);
    m_indices = std::move(indexBuffer);
    m_spriteCapacity = capacity;
    return true;
  }

  // Opens a batch and keeps its settings until the end. A null state selects the batch's own
  // default: pre-multiplied blending, linear sampling, no depth test. The states are held as bare
  // pointers, so they must live until the batch has been drawn.
  void SpriteBatch::Begin(SpriteSortMode sortMode, const GpuBlendState *blend, const GpuSamplerState *sampler,
                          const GpuDepthStencilState *depth, const GpuRasterizerState *rasterizer,
                          std::function<void()> setCustomShaders, const Float4x4 &transform)
  {
    if (m_inBegin)
    {
      GpuReport("sprite batch: Begin again before End; the second Begin is ignored");
      return;
    }
    m_inBegin = true;
    m_sortMode = sortMode;
    m_blend = blend ? blend : m_defaultBlend.get();
    m_sampler = sampler ? sampler : m_defaultSampler.get();
    m_depth = depth ? depth : m_defaultDepth.get();
    m_rasterizer = rasterizer ? rasterizer : m_defaultRasterizer.get();
    m_customShaders = std::move(setCustomShaders);
    m_transform = transform;
    m_sprites.clear();
    m_stagedCount = 0;
  }

  // Records one sprite; the vertices are worked out later. The texture is kept as a bare pointer
  // and must live until the batch is drawn. A null texture is skipped without a report.
  void SpriteBatch::Draw(const GpuShaderResourceView *texture, Float2 position, const Rect *sourceRectangle,
                         Float4 color, float rotation, Float2 origin, Float2 scale, SpriteEffects effects,
                         float layerDepth)
  {
    if (!m_inBegin)
    {
      GpuReport("sprite batch: Draw outside Begin and End is dropped");
      return;
    }
    if (!texture)
      return;
    SpriteInfo sprite;
    // The last two values are still scale factors here. With a source rectangle they become pixels
    // just below: a scale of 2 on a region 32 texels wide gives 64. Without one, RenderSprite
    // multiplies them by the texture size.
    sprite.destination = {position.x, position.y, scale.x, scale.y};
    sprite.flags = static_cast<uint32_t>(effects) & 3u;
    if (sourceRectangle)
    {
      sprite.source = {static_cast<float>(sourceRectangle->left), static_cast<float>(sourceRectangle->top),
                       static_cast<float>(sourceRectangle->right - sourceRectangle->left),
                       static_cast<float>(sourceRectangle->bottom - sourceRectangle->top)};
      // The scale is relative to the source region, so the size becomes pixels now.
      sprite.destination.z *= sprite.source.z;
      sprite.destination.w *= sprite.source.w;
      sprite.flags |= kSourceInTexels | kDestSizeInPixels;
    }
    else
      sprite.source = {0, 0, 1, 1};
    sprite.color = color;
    sprite.origin = origin;
    sprite.rotation = rotation;
    sprite.depth = layerDepth;
    sprite.texture = texture;
    m_sprites.push_back(sprite);
    // Immediate mode draws this sprite now and empties the queue, so the later End has nothing
    // left to draw.
    if (m_sortMode == SpriteSortMode::Immediate)
      Flush(nullptr, 0, Onto::Anything, {});
  }

  void SpriteBatch::Draw(const GpuShaderResourceView *texture, Float2 position, Float4 color)
  {
    Draw(texture, position, nullptr, color, 0.0f, {0, 0}, {1, 1}, SpriteEffects_None, 0.0f);
  }

  void SpriteBatch::End() { End(nullptr, 0); }

  void SpriteBatch::End(const Rect *clips, size_t clipCount) { Finish(clips, clipCount, Onto::Anything, {}); }

  // The caller promises what the target holds: opaque black when keepAlpha is set, otherwise zero
  // in all channels. Flush may then write sprites without blending, which gives a wrong picture if
  // the promise is not kept.
  void SpriteBatch::EndOntoClear(const Rect *clips, size_t clipCount, bool keepAlpha)
  {
    Finish(clips, clipCount, keepAlpha ? Onto::OpaqueBlack : Onto::Zero, {});
  }

  // The target must hold opaque black. Returns true only if the light went into the sprites' own
  // draw; on false any sprites drawn are unlit and the light has still to be applied.
  bool SpriteBatch::EndOntoBlackLitBy(const GpuShaderResourceView *light, const GpuSamplerState *sampler)
  {
    return Finish(nullptr, 0, Onto::OpaqueBlack, {light, sampler});
  }

  bool SpriteBatch::Finish(const Rect *clips, size_t clipCount, Onto onto, Light light)
  {
    if (!m_inBegin)
    {
      GpuReport("sprite batch: End without Begin");
      return false;
    }
    const bool lit = Flush(clips, clipCount, onto, light);
    m_inBegin = false;
    // Cleared only after Flush, which calls it while setting the state; clearing also releases
    // whatever the function had captured.
    m_customShaders = nullptr;
    return lit;
  }

  // Closes the batch without drawing its sprites, for a caller that has dealt with the queue in
  // some other way or no longer needs it.
  void SpriteBatch::Discard()
  {
    if (!m_inBegin)
    {
      GpuReport("sprite batch: Discard without Begin");
      return;
    }
    m_sprites.clear();
    m_stagedCount = 0;
    m_inBegin = false;
    m_customShaders = nullptr;
  }

  // Turns one sprite into four vertices, in the order of s_corners. Everything is brought to
  // common units first: source region and origin as fractions, size in pixels. The corners are
  // then placed around the origin, turned and moved to the destination.
  void SpriteBatch::RenderSprite(const SpriteInfo &sprite, VertexPositionColorTexture *vertices) const
  {
    const float textureWidth = static_cast<float>(sprite.texture->GetWidth());
    const float textureHeight = static_cast<float>(sprite.texture->GetHeight());
    float sourceX = sprite.source.x, sourceY = sprite.source.y;
    float sourceW = sprite.source.z, sourceH = sprite.source.w;
    float destW = sprite.destination.z, destH = sprite.destination.w;

    // The origin becomes a fraction of the source region; an empty region must
    // not divide by zero.
    const float epsilon = 1.192092896e-7f;
    // An origin of 16 in a region 32 wide becomes 0.5. For an empty region a true division would
    // give infinity, which times a size of zero is not a number; the tiny divisor keeps the result
    // finite.
    float originX = sprite.origin.x / (sourceW == 0.0f ? epsilon : sourceW);
    float originY = sprite.origin.y / (sourceH == 0.0f ? epsilon : sourceH);
    if (sprite.flags & kSourceInTexels)
    {
      sourceX /= textureWidth;
      sourceY /= textureHeight;
      sourceW /= textureWidth;
      sourceH /= textureHeight;
    }
    else
    {
      // Without a source rectangle the region is 1 by 1, so the division above left the origin in
      // texels: 16 on a texture 64 wide becomes 0.25 here.
      originX /= textureWidth;
      originY /= textureHeight;
    }
    if (!(sprite.flags & kDestSizeInPixels))
    {
      destW *= textureWidth;
      destH *= textureHeight;
    }

    float cosR = 1.0f, sinR = 0.0f;
    // Unrotated sprites skip the trigonometry and keep exact factors of 1 and 0.
    if (sprite.rotation != 0.0f)
    {
      cosR = std::cos(sprite.rotation);
      sinR = std::sin(sprite.rotation);
    }
    const unsigned mirror = sprite.flags & 3u;
    for (unsigned i = 0; i < 4; ++i)
    {
      // The offset is measured from the origin, so the origin lands on the destination and is the
      // point the sprite turns about: with an origin of 0.5 and a width of 64, the corners lie at
      // -32 and 32.
      const float offsetX = (s_corners[i][0] - originX) * destW;
      const float offsetY = (s_corners[i][1] - originY) * destH;
      VertexPositionColorTexture &v = vertices[i];
      v.position[0] = sprite.destination.x + offsetX * cosR - offsetY * sinR;
      v.position[1] = sprite.destination.y + offsetX * sinR + offsetY * cosR;
      v.position[2] = sprite.depth;
      v.color[0] = sprite.color.x;
      v.color[1] = sprite.color.y;
      v.color[2] = sprite.color.z;
      v.color[3] = sprite.color.w;
      // Mirroring picks the texture corner across the flipped axes.
      v.texcoord[0] = s_corners[i ^ mirror][0] * sourceW + sourceX;
      v.texcoord[1] = s_corners[i ^ mirror][1] * sourceH + sourceY;
    }
  }

  // The matrix from sprite positions to clip space. Unless the rotation is Unspecified, the
  // caller's transform is followed by one from viewport pixels to clip space, so the result
  // depends on the viewport bound at the time of the call.
  Float4x4 SpriteBatch::DrawTransform() const
  {
    Float4x4 transform = m_transform;
    if (m_rotation != SpriteRotation::Unspecified)
    {
      const Viewport viewport = m_context->RSGetViewport();
      Float4x4 toClip;
      const float w = viewport.width > 0.0f ? viewport.width : 1.0f;
      const float h = viewport.height > 0.0f ? viewport.height : 1.0f;
      // In a viewport 800 by 600, x 400 maps to 0 and y 600 to -1: x runs from -1 to 1, and y is
      // flipped because rows count downwards. The viewport's own corner plays no part, since clip
      // space is relative to it.
      toClip.m[0][0] = 2.0f / w;
      toClip.m[1][1] = -2.0f / h;
      toClip.m[3][0] = -1.0f;
      toClip.m[3][1] = 1.0f;
      transform = MultiplyTransforms(transform, toClip);
    }
    return transform;
  }

  void SpriteBatch::PrepareState(const Float4x4 &transform)
  {
    // Uploaded transposed: the shader multiplies the row position on the left.
    if (auto *mapped = static_cast<float *>(m_context->Map(m_constants.get(), MapKind::WriteDiscard)))
    {
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          mapped[c * 4 + r] = transform.m[r][c];
      m_context->Unmap(m_constants.get());
    }
    const float factor[4] = {1, 1, 1, 1};
    m_context->OMSetBlendState(m_blend, factor, 0xFFFFFFFFu);
    m_context->OMSetDepthStencilState(m_depth, 0);
    m_context->RSSetState(m_rasterizer);
    m_context->IASetInputLayout(m_layout.get());
    m_context->IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
    m_context->VSSetShader(m_vertexShader.get());
    m_context->PSSetShader(m_pixelShader.get());
    GpuBuffer *constants = m_constants.get();
    m_context->VSSetConstantBuffers(0, 1, &constants);
    m_context->PSSetSamplers(0, 1, &m_sampler);
    // Runs last, so the function can replace any shader or state set above.
    if (m_customShaders)
      m_customShaders();
  }

  // Sprites of different textures that share no pixel can be drawn in either
  // order; only overlapping ones must keep the order they were queued in. So
  // each sprite gets a level: the lowest that puts it above every earlier
  // sprite of another texture it may touch, and not below an earlier one of its
  // own texture. Drawing level by level, each level texture by texture, every
  // pixel sees the same blends in the same order, and alternating textures cost
  // a draw per level and texture instead of one per sprite. "May touch" is
  // judged on a grid of cells over the viewport, from each quad's bounds, so
  // it errs only towards keeping order.
  void SpriteBatch::GroupByTexture(const Float4x4 &transform)
  {
    const size_t count = m_sorted.size();
    const Viewport viewport = m_context->RSGetViewport();
    const float width = viewport.width > 1.0f ? viewport.width : 1.0f;
    const float height = viewport.height > 1.0f ? viewport.height : 1.0f;
    // A viewport of 1920 by 1080 gives 120 columns and 68 rows. The upper limit bounds the memory;
    // past it the cells simply cover more pixels.
    const int columns = std::clamp(static_cast<int>(std::ceil(width / kGroupCell)), 1, 1024);
    const int rows = std::clamp(static_cast<int>(std::ceil(height / kGroupCell)), 1, 1024);
    m_cells.assign(static_cast<size_t>(columns) * rows, GroupCell{});
    // A pixel and a half of slack in clip units, for the rasteriser's rounding.
    const float slackX = 3.0f / width, slackY = 3.0f / height;

    m_levels.resize(count);
    m_textureRanks.clear();
    m_ranks.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
      const GpuShaderResourceView *texture = m_sorted[i]->texture;
      // Textures are numbered by first appearance, so A, B, A gets 0, 1, 0. An emplace of a known
      // texture changes nothing and returns its old number.
      auto rank = m_textureRanks.emplace(texture, static_cast<uint32_t>(m_textureRanks.size())).first->second;
      m_ranks[i] = rank;

      // A quad whose bounds cannot be told may touch any cell.
      int left = 0, right = columns - 1, top = 0, bottom = rows - 1;
      float bounds[4];
      // The staged quads lie in queue order, not in sorted order, hence the way through
      // QueueIndex.
      if (ClipBounds(&m_staged[QueueIndex(m_sorted[i]) * 4], transform, bounds))
      {
        // Maps clip -1 to 1 onto the cells, with the slack widening the range. At 800 pixels and
        // 50 columns, a left edge at clip 0 falls in column 24 and a right edge there in column
        // 25. Anything off screen is pulled to the border cells, and an edge at exactly 1 goes to
        // the last cell.
        auto cell = [](float clip, float slack, int cells) {
          const float at = std::clamp((clip + slack + 1.0f) * 0.5f, 0.0f, 1.0f) * static_cast<float>(cells);
          return std::min(static_cast<int>(at), cells - 1);
        };
        left = cell(bounds[0], -slackX, columns);
        right = cell(bounds[2], slackX, columns);
        // Clip y runs up, so these rows count from the bottom. That does no harm, as each sprite
        // is placed the same way.
        top = cell(bounds[1], -slackY, rows);
        bottom = cell(bounds[3], slackY, rows);
      }

      // The level must be final before any cell is changed, so the cells are read in one pass and
      // written in a second. Three sprites on one spot with textures A, B, A get levels 0, 1 and 2
      // and stay in order; if they are far apart all get level 0 and both A sprites share a draw.
      uint32_t level = 0;
      for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
        {
          const GroupCell &c = m_cells[static_cast<size_t>(row) * columns + column];
          if (c.occupied)
            level = std::max(level, c.level + (c.mixed || c.texture != texture ? 1u : 0u));
        }
      // A cell need only remember its highest level, because a later sprite that clears that one
      // clears the lower ones too.
      for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
        {
          GroupCell &c = m_cells[static_cast<size_t>(row) * columns + column];
          if (!c.occupied || level > c.level)
            c = GroupCell{level, texture, true, false};
          else if (c.texture != texture)
            c.mixed = true;
        }
      m_levels[i] = level;
    }

    m_order.resize(count);
    for (size_t i = 0; i < count; ++i)
      m_order[i] = static_cast<uint32_t>(i);
    // Stable, so sprites of one texture on the same level, which may overlap, keep their earlier
    // order.
    std::stable_sort(m_order.begin(), m_order.end(), [this](uint32_t a, uint32_t b) {
      return m_levels[a] != m_levels[b] ? m_levels[a] < m_levels[b] : m_ranks[a] < m_ranks[b];
    });
    m_grouped.resize(count);
  }

  // Works out the vertices of the whole queue, in queue order. The queries and the sorting all
  // come through here, so vertices made for a query serve the draw as well if no sprite was added
  // in between.
  void SpriteBatch::StageVertices()
  {
    if (m_stagedCount == m_sprites.size())
      return;
    m_staged.resize(m_sprites.size() * 4);
    for (size_t i = 0; i < m_sprites.size(); ++i)
      RenderSprite(m_sprites[i], &m_staged[i * 4]);
    m_stagedCount = m_sprites.size();
  }

  // Gives one rectangle per sprite, in queue order and target pixels, each slightly larger than
  // the quad. On false some quad could not be placed, and the list holds only the sprites before
  // it.
  bool SpriteBatch::QueuedPixelBounds(std::vector<Rect> &bounds)
  {
    bounds.clear();
    StageVertices();
    const Float4x4 transform = DrawTransform();
    const Viewport viewport = m_context->RSGetViewport();
    for (size_t i = 0; i < m_sprites.size(); ++i)
    {
      float clip[4];
      if (!ClipBounds(&m_staged[i * 4], transform, clip))
        return false;
      // Clip y runs up, rows run down; a pixel of slack for the rounding.
      Rect rect;
      // With a viewport 800 wide at 0, clip 0 to 0.5 gives left 399 and right 601. The clamp keeps
      // far-off values within what an int32_t can hold.
      rect.left = static_cast<int32_t>(std::floor(
        std::clamp(viewport.topLeftX + (clip[0] + 1.0f) * 0.5f * viewport.width - 1.0f, -1e6f, 1e6f)));
      rect.right = static_cast<int32_t>(std::ceil(
        std::clamp(viewport.topLeftX + (clip[2] + 1.0f) * 0.5f * viewport.width + 1.0f, -1e6f, 1e6f)));
      // The highest clip y is the top row, so the top comes from bounds entry 3 and the bottom
      // from entry 1.
      rect.top = static_cast<int32_t>(std::floor(
        std::clamp(viewport.topLeftY + (1.0f - clip[3]) * 0.5f * viewport.height - 1.0f, -1e6f, 1e6f)));
      rect.bottom = static_cast<int32_t>(std::ceil(
        std::clamp(viewport.topLeftY + (1.0f - clip[1]) * 0.5f * viewport.height + 1.0f, -1e6f, 1e6f)));
      bounds.push_back(rect);
    }
    return true;
  }

  bool SpriteBatch::FirstRunApart(const Float4x4 &transform, size_t runEnd) const
  {
    // Each pair is compared, so only a modest first draw is judged.
    constexpr size_t kMostJudged = 256;
    // Answering false is always allowed: it only means the run is blended as usual. At 256 sprites
    // there are 32640 pairs at most.
    if (runEnd > kMostJudged)
      return false;
    float bounds[kMostJudged][4];
    for (size_t i = 0; i < runEnd; ++i)
    {
      if (!ClipBounds(&m_staged[QueueIndex(m_sorted[i]) * 4], transform, bounds[i]))
        return false;
      // The comparisons are strict, so quads that share just an edge count as apart. Rotated quads
      // are judged by their bounding boxes and may be called overlapping when they are not.
      for (size_t j = 0; j < i; ++j)
        if (bounds[i][0] < bounds[j][2] && bounds[j][0] < bounds[i][2] && bounds[i][1] < bounds[j][3] &&
            bounds[j][1] < bounds[i][3])
          return false;
    }
    return true;
  }

  // True when blending would leave just the source colour: under the exact pre-multiplied blend, a
  // source alpha of one multiplies the target by zero. Any other blend state gives false, even one
  // that might have the same effect.
  bool SpriteBatch::AllQueuedOpaque() const
  {
    const RenderTargetBlendDesc &blend = m_blend->GetDesc().renderTarget;
    const bool premultiplied = blend.blendEnable && blend.srcBlend == Blend::One &&
                               blend.destBlend == Blend::InvSrcAlpha && blend.blendOp == BlendOp::Add &&
                               blend.srcBlendAlpha == Blend::One && blend.destBlendAlpha == Blend::InvSrcAlpha &&
                               blend.blendOpAlpha == BlendOp::Add && blend.renderTargetWriteMask == ColorWriteAll;
    if (!premultiplied)
      return false;
    // The negated comparison also turns away an alpha that is not a number.
    for (const SpriteInfo &sprite : m_sprites)
      if (!sprite.texture->IsOpaque() || !(sprite.color.w >= 1.0f))
        return false;
    return true;
  }

  // Appends the bytes that describe this batch's draw, so two batches can be compared by their
  // records. States and textures go in as addresses, so a change to a texture's contents does not
  // show, and of the custom shader function only its presence is recorded.
  void SpriteBatch::AppendDrawInputs(std::vector<uint8_t> &out) const
  {
    auto append = [&out](const void *data, size_t size) {
      const auto *bytes = static_cast<const uint8_t *>(data);
      out.insert(out.end(), bytes, bytes + size);
    };
    const void *states[4] = {m_blend, m_sampler, m_depth, m_rasterizer};
    append(states, sizeof(states));
    const bool custom = m_customShaders != nullptr;
    append(&custom, sizeof(custom));
    const Viewport viewport = m_context->RSGetViewport();
    append(&viewport, sizeof(viewport));
    append(&m_sortMode, sizeof(m_sortMode));
    append(&m_rotation, sizeof(m_rotation));
    append(&m_transform, sizeof(m_transform));
    const size_t count = m_sprites.size();
    append(&count, sizeof(count));
    for (const SpriteInfo &sprite : m_sprites)
    {
      // Taken field by field, so padding bytes inside the struct, whose values are not defined,
      // cannot make equal sprites look different.
      append(&sprite.source, sizeof(sprite.source));
      append(&sprite.destination, sizeof(sprite.destination));
      append(&sprite.color, sizeof(sprite.color));
      append(&sprite.origin, sizeof(sprite.origin));
      append(&sprite.rotation, sizeof(sprite.rotation));
      append(&sprite.depth, sizeof(sprite.depth));
      append(&sprite.texture, sizeof(sprite.texture));
      append(&sprite.flags, sizeof(sprite.flags));
    }
  }

  // Tells whether a single queued sprite that the caller accepts covers the whole viewport;
  // several that cover it only together do not count. The quads are carried to target pixels and
  // tested against the viewport's four corners, which is enough because both shapes are convex.
  bool SpriteBatch::QueuedSpriteCovers(const Viewport &viewport, bool (*accept)(const QueuedSprite &))
  {
    if (m_sprites.empty())
      return false;
    StageVertices();
    const Float4x4 transform = DrawTransform();
    const auto &m = transform.m;
    // Every pixel centre lies within the viewport shrunk by a quarter pixel;
    // the GPU's corners differ from the ones found here by far less.
    const float inset = 0.25f;
    const float corners[4][2] = {{viewport.topLeftX + inset, viewport.topLeftY + inset},
                                 {viewport.topLeftX + viewport.width - inset, viewport.topLeftY + inset},
                                 {viewport.topLeftX + viewport.width - inset, viewport.topLeftY + viewport.height - inset},
                                 {viewport.topLeftX + inset, viewport.topLeftY + viewport.height - inset}};
    for (size_t i = 0; i < m_sprites.size(); ++i)
    {
      QueuedSprite sprite;
      sprite.color = m_sprites[i].color;
      sprite.texture = m_sprites[i].texture;
      // Asked before the geometry, so only the sprite's colour and texture are filled in at this
      // point.
      if (!accept(sprite))
        continue;
      // The quad's corners in target pixels, around its outline.
      float outline[4][2];
      // The quad is stored left to right, top then bottom; swapping the last two corners walks
      // around its edge instead of crossing it.
      const int order[4] = {0, 1, 3, 2};
      bool known = true;
      for (int c = 0; c < 4 && known; ++c)
      {
        const float *p = m_staged[i * 4 + order[c]].position;
        const float x = p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0];
        const float y = p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + m[3][1];
        const float w = p[0] * m[0][3] + p[1] * m[1][3] + p[2] * m[2][3] + m[3][3];
        known = w > 1e-6f && std::isfinite(x / w) && std::isfinite(y / w);
        outline[c][0] = viewport.topLeftX + (x / w + 1.0f) * 0.5f * viewport.width;
        outline[c][1] = viewport.topLeftY + (1.0f - y / w) * 0.5f * viewport.height;
      }
      if (!known)
        continue;
      // Strict: a corner lying exactly on an edge is not held.
      if (QuadHoldsPoints(outline, corners))
        return true;
    }
    return false;
  }

  bool SpriteBatch::QuadHoldsPoints(const float outline[4][2], const float points[4][2])
  {
    // The quad is convex: a point is inside when it is on the inner side of
    // every edge, whichever way the outline turns.
    bool inside[2] = {true, true};
    for (int e = 0; e < 4; ++e)
    {
      const float *a = outline[e], *b = outline[(e + 1) % 4];
      for (int c = 0; c < 4; ++c)
      {
        const float *point = points[c];
        // The sign tells on which side of the edge from a to b the point lies. For the edge (0,0)
        // to (10,0) and the point (5,5) it is 50. All sixteen signs must agree, and an edge of no
        // length gives zero, so a collapsed quad holds nothing.
        const float cross = (b[0] - a[0]) * (point[1] - a[1]) - (b[1] - a[1]) * (point[0] - a[0]);
        inside[0] = inside[0] && cross > 0.0f;
        inside[1] = inside[1] && cross < 0.0f;
      }
    }
    return inside[0] || inside[1];
  }

  bool SpriteBatch::MakeOpaqueShader()
  {
    // Made on first need and kept. If it cannot be made, Flush blends the run as usual.
    if (!m_opaquePixelShader)
      m_opaquePixelShader = m_device->CreatePixelShader(s_opaquePixelShader, sizeof(s_opaquePixelShader) - 1);
    return m_opaquePixelShader != nullptr;
  }

  bool SpriteBatch::MakeLitShader()
  {
    // Made at the first lit draw: most batches never make one.
    if (!m_litPixelShader)
      m_litPixelShader = m_device->CreatePixelShader(s_litPixelShader, sizeof(s_litPixelShader) - 1);
    if (!m_litConstants)
      m_litConstants = m_device->CreateBuffer({16, Usage::Dynamic, BindConstantBuffer, true}, nullptr);
    // Both are needed; without them Flush draws unlit and reports that to its caller.
    return m_litPixelShader && m_litConstants;
  }

  // Fills m_sorted with pointers into m_sprites in the order of drawing, so the queue must not
  // grow while they are in use. The requested sort comes first, and the grouping then reorders
  // only where no pixel can tell.
  void SpriteBatch::SortForDrawing(const Float4x4 &transform)
  {
    m_sorted.resize(m_sprites.size());
    for (size_t i = 0; i < m_sprites.size(); ++i)
      m_sorted[i] = &m_sprites[i];
    // Stable, so sprites of equal depth keep the order they were drawn in.
    switch (m_sortMode)
    {
    case SpriteSortMode::BackToFront:
      std::stable_sort(m_sorted.begin(), m_sorted.end(),
                       [](const SpriteInfo *a, const SpriteInfo *b) { return a->depth > b->depth; });
      break;
    case SpriteSortMode::FrontToBack:
      std::stable_sort(m_sorted.begin(), m_sorted.end(),
                       [](const SpriteInfo *a, const SpriteInfo *b) { return a->depth < b->depth; });
      break;
    case SpriteSortMode::Texture:
      // Compares addresses, which puts equal textures side by side but gives no meaningful order
      // among different ones.
      std::stable_sort(m_sorted.begin(), m_sorted.end(),
                       [](const SpriteInfo *a, const SpriteInfo *b) { return a->texture < b->texture; });
      break;
    default: break;
    }

    StageVertices();
    // Texture mode has already put equal textures together, and immediate mode draws sprite by
    // sprite, so neither gains from grouping.
    if (m_sortMode != SpriteSortMode::Texture && m_sortMode != SpriteSortMode::Immediate && m_sorted.size() > 1)
    {
      GroupByTexture(transform);
      for (size_t i = 0; i < m_order.size(); ++i)
        m_grouped[i] = m_sorted[m_order[i]];
      m_sorted.swap(m_grouped);
    }
  }

  // Lists the queued sprites in the order they would be drawn, with corners in clip space after
  // the division by w. The queue stays as it is, so the batch can still be drawn or discarded.
  void SpriteBatch::QueuedSprites(std::vector<QueuedSprite> &sprites)
  {
    sprites.clear();
    if (m_sprites.empty())
      return;
    const Float4x4 transform = DrawTransform();
    SortForDrawing(transform);
    const auto &m = transform.m;
    for (const SpriteInfo *info : m_sorted)
    {
      QueuedSprite sprite;
      const VertexPositionColorTexture *quad = &m_staged[QueueIndex(info) * 4];
      for (int corner = 0; corner < 4; ++corner)
      {
        const float *p = quad[corner].position;
        const float w = p[0] * m[0][3] + p[1] * m[1][3] + p[2] * m[2][3] + m[3][3];
        // A w of zero puts the corner at 0 instead of dividing by it.
        const float scale = w != 0.0f ? 1.0f / w : 0.0f;
        sprite.clip[corner][0] = (p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0]) * scale;
        sprite.clip[corner][1] = (p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + m[3][1]) * scale;
        sprite.texcoord[corner][0] = quad[corner].texcoord[0];
        sprite.texcoord[corner][1] = quad[corner].texcoord[1];
      }
      sprite.color = info->color;
      sprite.texture = info->texture;
      sprites.push_back(sprite);
    }
  }

  // Draws and empties the queue, and returns true only if the light was applied. Vertices are
  // uploaded and the ordinary state is set first; then it is decided which runs can be written
  // without blending, and the runs go out once per clip rectangle.
  bool SpriteBatch::Flush(const Rect *clips, size_t clipCount, Onto onto, Light light)
  {
    if (m_sprites.empty())
      return false;
    // If a resource is missing, the queued sprites are dropped, so they do not turn up in a later
    // draw.
    if (!m_vertexShader || !m_pixelShader || !m_layout || !m_constants || !EnsureBuffers(m_sprites.size()))
    {
      m_sprites.clear();
      m_stagedCount = 0;
      return false;
    }
    auto *mapped = static_cast<VertexPositionColorTexture *>(m_context->Map(m_vertices.get(), MapKind::WriteDiscard));
    if (!mapped)
    {
      m_sprites.clear();
      return false;
    }
    const Float4x4 transform = DrawTransform();
    SortForDrawing(transform);
    // Copied in sorted order, so a run of one texture is an unbroken stretch of quads that the
    // fixed index pattern can draw at once.
    for (size_t i = 0; i < m_sorted.size(); ++i)
      std::memcpy(&mapped[i * 4], &m_staged[QueueIndex(m_sorted[i]) * 4], 4 * sizeof(VertexPositionColorTexture));
    m_context->Unmap(m_vertices.get(), m_sorted.size() * 4 * sizeof(VertexPositionColorTexture));

    PrepareState(transform);
    // Counts the leading sprites that share a texture: A, A, B gives 2. These are the only ones
    // sure to meet the bare target, as later runs may lie over them.
    size_t firstRunEnd = 1;
    while (firstRunEnd < m_sorted.size() && m_sorted[firstRunEnd]->texture == m_sorted[0]->texture)
      ++firstRunEnd;
    // Over zero the blend gives the source, so sprites that cover no other
    // are written as they are; bounds that merely touch share no pixel centre.
    // Over opaque black the first run is written with an alpha of one, which
    // is what the blend would have left there.
    //
    // Opaque sprites under the pre-multiplied blend leave their own colour
    // over anything, so every run of them is written, overlapping or not.
    const bool opaque = m_customShaders == nullptr && AllQueuedOpaque();
    // Custom shaders rule this out, because what they output is not known here.
    const bool writeFirstRun = opaque || (onto != Onto::Anything && m_customShaders == nullptr &&
                                          FirstRunApart(transform, firstRunEnd));
    // Every sprite written: the light can be applied as they are.
    const bool lit = writeFirstRun && onto == Onto::OpaqueBlack && light.texture &&
                     (opaque || firstRunEnd == m_sorted.size()) && MakeLitShader();
    // Needed only for a first run over opaque black: it writes alpha one where blending would have
    // kept it. The lit shader does that itself, and opaque sprites bring their own alpha of one.
    const GpuPixelShader *firstRunShader =
      writeFirstRun && !opaque && onto == Onto::OpaqueBlack && !lit
        ? (MakeOpaqueShader() ? m_opaquePixelShader.get() : nullptr)
        : nullptr;
    // When the opaque shader could not be made, this turns false and the run is blended, which
    // gives the same picture.
    const bool written = opaque || (writeFirstRun && (onto == Onto::Zero || lit || firstRunShader));
    if (lit)
    {
      if (auto *mapped = static_cast<float *>(m_context->Map(m_litConstants.get(), MapKind::WriteDiscard)))
      {
        m_context->StretchedOverViewport(mapped);
        m_context->Unmap(m_litConstants.get());
      }
      m_context->PSSetShader(m_litPixelShader.get());
      GpuBuffer *constants = m_litConstants.get();
      m_context->PSSetConstantBuffers(0, 1, &constants);
      // Slot 1 belongs to the light; slot 0 is set to the sprites' texture for each run below.
      m_context->PSSetShaderResources(1, 1, &light.texture);
      m_context->PSSetSamplers(1, 1, &light.sampler);
    }
    const float factor[4] = {1, 1, 1, 1};
    m_context->IASetVertexBuffers(m_vertices.get(), sizeof(VertexPositionColorTexture), 0);
    m_context->IASetIndexBuffer(m_indices.get(), Format::R32_UInt, 0);
    // Without clip rectangles the draws go out once, uncut.
    const size_t passes = clipCount > 0 ? clipCount : 1;
    for (size_t pass = 0; pass < passes; ++pass)
    {
      if (clipCount > 0)
        m_context->SetClipRect(&clips[pass]);
      size_t runStart = 0;
      // Goes one past the last sprite so that the final run is closed too. For textures A, A, B
      // the draws happen at i 2, for sprites 0 and 1, and at i 3, for sprite 2.
      for (size_t i = 1; i <= m_sorted.size(); ++i)
      {
        if (i < m_sorted.size() && m_sorted[i]->texture == m_sorted[runStart]->texture)
          continue;
        const GpuShaderResourceView *texture = m_sorted[runStart]->texture;
        m_context->PSSetShaderResources(0, 1, &texture);
        // Opaque sprites are written in each run; otherwise only the run that starts the queue is.
        const bool write = written && (runStart == 0 || opaque);
        if (write)
        {
          m_context->OMSetBlendState(m_opaqueBlend.get(), factor, 0xFFFFFFFFu);
          if (firstRunShader)
            m_context->PSSetShader(firstRunShader);
        }
        // Six indices and four vertices per sprite: a run of sprites 2 to 4 draws 18 indices from
        // index 12, using vertices 8 to 19.
        m_context->DrawIndexedRange(static_cast<uint32_t>((i - runStart) * 6), static_cast<uint32_t>(runStart * 6),
                                    static_cast<uint32_t>(runStart * 4), static_cast<uint32_t>(i * 4 - 1));
        if (write)
        {
          // The next run may lie over this one, so it needs the batch's own blend and shader back.
          m_context->OMSetBlendState(m_blend, factor, 0xFFFFFFFFu);
          if (firstRunShader)
            m_context->PSSetShader(m_pixelShader.get());
        }
        ++m_drawCalls;
        runStart = i;
      }
    }
    // Takes the last clip rectangle off again, so it does not cut later draws.
    if (clipCount > 0)
      m_context->SetClipRect(nullptr);
    if (lit)
    {
      // Unbinds the light, so the texture does not stay bound for reading after this draw.
      const GpuShaderResourceView *none = nullptr;
      m_context->PSSetShaderResources(1, 1, &none);
      m_context->PSSetConstantBuffers(0, 0, nullptr);
    }
    m_sprites.clear();
    m_stagedCount = 0;
    return lit;
  }
}
