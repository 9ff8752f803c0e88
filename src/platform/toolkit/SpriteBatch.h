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
    // Ends the batch without drawing what it queued.
    void Discard();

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

    void Flush();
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
    std::unique_ptr<GpuSamplerState> m_defaultSampler;
    std::unique_ptr<GpuDepthStencilState> m_defaultDepth;
    std::unique_ptr<GpuRasterizerState> m_defaultRasterizer;

    std::vector<SpriteInfo> m_sprites;
    std::vector<const SpriteInfo *> m_sorted;

    // Grouping by texture (see GroupByTexture): the sorted sprites' vertices,
    // the draw order found, and the grid it was judged on.
    struct GroupCell
    {
      uint32_t level = 0;
      const GpuShaderResourceView *texture = nullptr;
      bool occupied = false;
      bool mixed = false;  // the top level holds more than one texture
    };
    std::vector<VertexPositionColorTexture> m_staged;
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
