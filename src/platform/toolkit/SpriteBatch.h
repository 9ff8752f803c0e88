#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gpu/GpuDevice.h"
#include "platform/toolkit/ToolkitTypes.h"

namespace Platform
{
  // Queues textured quads between Begin and End and draws them at End, sorted as
  // asked; consecutive sprites of one texture go out in one draw call.
  class SpriteBatch
  {
  public:
    SpriteBatch(GpuDevice *device, GpuDeviceContext *context);
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch &) = delete;
    SpriteBatch &operator=(const SpriteBatch &) = delete;

    // Null states select alpha blending, linear clamp sampling, no depth test and
    // counter-clockwise culling.
    void Begin(SpriteSortMode sortMode = SpriteSortMode::Deferred, const GpuBlendState *blend = nullptr,
               const GpuSamplerState *sampler = nullptr, const GpuDepthStencilState *depth = nullptr,
               const GpuRasterizerState *rasterizer = nullptr, std::function<void()> setCustomShaders = nullptr,
               const Float4x4 &transform = Float4x4());

    // The source rectangle is in texels (null: the whole texture); the origin in
    // texels of the source; the destination size is scale times the source size.
    void Draw(const GpuShaderResourceView *texture, Float2 position, const Rect *sourceRectangle, Float4 color,
              float rotation, Float2 origin, Float2 scale, SpriteEffects effects = SpriteEffects_None,
              float layerDepth = 0.0f);
    void Draw(const GpuShaderResourceView *texture, Float2 position, Float4 color = {1, 1, 1, 1});

    void End();
    // Ends the batch, its draws cut to each of the rectangles (target pixels)
    // in turn; they must not overlap, or the pixels they share are drawn twice.
    void End(const Rect *clips, size_t clipCount);
    // Ends the batch as End does, onto a target whose colour is zero wherever
    // the sprites land, with a blend that leaves a source colour over zero as
    // it is (a pre-multiplied or an additive blend). The first draw, when its
    // sprites do not overlap one another, then writes them without blending:
    // the same pixels, at a fraction of a software rasteriser's cost. The
    // target's alpha is zero there too, or with keepAlpha one that the blend
    // keeps at one (opaque black), and then the sprites are written with an
    // alpha of one.
    void EndOntoClear(const Rect *clips = nullptr, size_t clipCount = 0, bool keepAlpha = false);
    // Ends the batch onto opaque black as EndOntoClear with keepAlpha does.
    // When every sprite goes out in that first, unblended draw, each is also
    // multiplied as it is written by the light texture stretched over the
    // viewport, and true is returned; otherwise the target still needs that
    // multiply.
    bool EndOntoBlackLitBy(const GpuShaderResourceView *light, const GpuSamplerState *sampler);
    // Ends the batch without drawing what it queued.
    void Discard();

    // The pixel bounds, under the current viewport, of every queued sprite,
    // in the order queued: where the batch will draw. False (bounds left
    // empty) when a sprite's bounds cannot be told, a corner behind the eye.
    bool QueuedPixelBounds(std::vector<Rect> &bounds);
    // The queued sprites in the order End would draw them: each quad's corners
    // in clip space (x right, y up; corners top-left, top-right, bottom-left,
    // bottom-right of the source region before mirroring), texture
    // coordinates and colour. For benchmarks that hand a frame to a peer.
    struct QueuedSprite
    {
      float clip[4][2];
      float texcoord[4][2];
      Float4 color;
      const GpuShaderResourceView *texture;
    };
    void QueuedSprites(std::vector<QueuedSprite> &sprites);
    // Everything End's draws depend on but the target's contents (states,
    // transform, textures and the queued vertices, in order), appended as
    // bytes: two batches that append the same bytes draw the same pixels.
    void AppendDrawInputs(std::vector<uint8_t> &out) const;
    // True when one queued sprite that `accept` takes (its colour and texture
    // are given) covers every pixel of the viewport.
    bool QueuedSpriteCovers(const Viewport &viewport, bool (*accept)(const QueuedSprite &));
    // Whether a convex quad (its corners in order around its outline, turning
    // either way) holds each of the four points strictly inside.
    static bool QuadHoldsPoints(const float outline[4][2], const float points[4][2]);

    void SetRotation(SpriteRotation rotation) { m_rotation = rotation; }
    SpriteRotation GetRotation() const { return m_rotation; }
    bool InBeginEndPair() const { return m_inBegin; }

    // Draw calls this batch made since the last reset.
    uint32_t GetDrawCallCount() const { return m_drawCalls; }
    void ResetDrawCallCount() { m_drawCalls = 0; }
    size_t GetQueuedCount() const { return m_sprites.size(); }

  private:
    struct SpriteInfo
    {
      Float4 source;       // x, y, width, height; texels when m_sourceInTexels
      Float4 destination;  // x, y, width or scale, height or scale
      Float4 color;
      Float2 origin;
      float rotation;
      float depth;
      const GpuShaderResourceView *texture;
      uint32_t flags;
    };

    enum class Onto
    {
      Anything,
      Zero,
      OpaqueBlack,
    };
    // A texture each sprite is multiplied by as it is written (none: not lit).
    struct Light
    {
      const GpuShaderResourceView *texture = nullptr;
      const GpuSamplerState *sampler = nullptr;
    };
    // End's work: true when the sprites were lit as they were written.
    bool Finish(const Rect *clips, size_t clipCount, Onto onto, Light light);
    bool Flush(const Rect *clips, size_t clipCount, Onto onto, Light light);
    bool MakeLitShader();
    bool MakeOpaqueShader();
    bool FirstRunApart(const Float4x4 &transform, size_t runEnd) const;
    // Every queued sprite opaque under a pre-multiplied blend: it hides what
    // is under it.
    bool AllQueuedOpaque() const;
    void StageVertices();
    void SortForDrawing(const Float4x4 &transform);
    size_t QueueIndex(const SpriteInfo *sprite) const { return static_cast<size_t>(sprite - m_sprites.data()); }
    void RenderSprite(const SpriteInfo &sprite, VertexPositionColorTexture *vertices) const;
    Float4x4 DrawTransform() const;
    void PrepareState(const Float4x4 &transform);
    void GroupByTexture(const Float4x4 &transform);
    bool EnsureBuffers(size_t spriteCount);

    GpuDevice *m_device;
    GpuDeviceContext *m_context;
    std::unique_ptr<GpuVertexShader> m_vertexShader;
    std::unique_ptr<GpuPixelShader> m_pixelShader;
    std::unique_ptr<GpuInputLayout> m_layout;
    std::unique_ptr<GpuBuffer> m_constants;
    std::unique_ptr<GpuBuffer> m_vertices;
    std::unique_ptr<GpuBuffer> m_indices;
    size_t m_spriteCapacity = 0;
    std::unique_ptr<GpuBlendState> m_defaultBlend;
    std::unique_ptr<GpuPixelShader> m_litPixelShader;
    std::unique_ptr<GpuBuffer> m_litConstants;
    std::unique_ptr<GpuBlendState> m_opaqueBlend;
    std::unique_ptr<GpuPixelShader> m_opaquePixelShader;
    std::unique_ptr<GpuSamplerState> m_defaultSampler;
    std::unique_ptr<GpuDepthStencilState> m_defaultDepth;
    std::unique_ptr<GpuRasterizerState> m_defaultRasterizer;

    std::vector<SpriteInfo> m_sprites;
    std::vector<const SpriteInfo *> m_sorted;

    // The queued sprites' vertices in the order queued (m_stagedCount of them
    // are current), and for grouping by texture (see GroupByTexture) the draw
    // order found and the grid it was judged on.
    struct GroupCell
    {
      uint32_t level = 0;
      const GpuShaderResourceView *texture = nullptr;
      bool occupied = false;
      bool mixed = false;  // the top level holds more than one texture
    };
    std::vector<VertexPositionColorTexture> m_staged;
    size_t m_stagedCount = 0;
    std::vector<uint32_t> m_order;
    std::vector<uint32_t> m_levels;
    std::vector<uint32_t> m_ranks;
    std::vector<const SpriteInfo *> m_grouped;
    std::vector<GroupCell> m_cells;
    std::unordered_map<const GpuShaderResourceView *, uint32_t> m_textureRanks;

    bool m_inBegin = false;
    SpriteSortMode m_sortMode = SpriteSortMode::Deferred;
    const GpuBlendState *m_blend = nullptr;
    const GpuSamplerState *m_sampler = nullptr;
    const GpuDepthStencilState *m_depth = nullptr;
    const GpuRasterizerState *m_rasterizer = nullptr;
    std::function<void()> m_customShaders;
    Float4x4 m_transform;
    SpriteRotation m_rotation = SpriteRotation::Identity;
    uint32_t m_drawCalls = 0;
  };
}
