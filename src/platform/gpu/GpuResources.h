#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/GpuTypes.h"

// Resource objects of the gpu module. Each owns its OpenGL object and frees it
// when destroyed; they are created only by Platform::GpuDevice and must be
// destroyed before the device.
namespace Platform
{
  class GpuDevice;
  class GpuDeviceContext;
  class GpuSwapChain;

  class GpuBuffer
  {
  public:
    ~GpuBuffer();
    GpuBuffer(const GpuBuffer &) = delete;
    GpuBuffer &operator=(const GpuBuffer &) = delete;
    const BufferDesc &GetDesc() const { return m_desc; }

  private:
    friend class GpuDevice;
    friend class GpuDeviceContext;
    GpuBuffer() = default;
    BufferDesc m_desc;
    uint32_t m_id = 0;              // the store draws read
    std::vector<uint8_t> m_shadow;  // what Map hands out for dynamic buffers
    // A large dynamic buffer's stores, written in turn (m_id is the last
    // written): orphaned instead, it would be given fresh pages to map and
    // fill at every write.
    std::vector<uint32_t> m_stores;
    size_t m_store = 0;
  };

  // What is known of a texture's texels from the pixels it was given. A
  // texture that can be drawn into is known to be nothing.
  struct TexelFacts
  {
    bool opaque = false;  // every texel's alpha is one
    bool white = false;   // every texel is opaque white
  };

  class GpuTexture2D
  {
  public:
    ~GpuTexture2D();
    GpuTexture2D(const GpuTexture2D &) = delete;
    GpuTexture2D &operator=(const GpuTexture2D &) = delete;
    const Texture2DDesc &GetDesc() const { return m_desc; }

  private:
    friend class GpuDevice;
    friend class GpuDeviceContext;
    friend class GpuSwapChain;
    GpuTexture2D() = default;
    Texture2DDesc m_desc;
    uint32_t m_id = 0;
    // Shared with the views, which outlive no texture's change of pixels.
    std::shared_ptr<TexelFacts> m_facts = std::make_shared<TexelFacts>();
    bool m_drawnInto = false;  // it has a render target view
    // The window's own back buffer (GL's default framebuffer), not a texture:
    // its rows run bottom first and shaders cannot read it.
    bool m_window = false;
  };

  class GpuShaderResourceView
  {
  public:
    ~GpuShaderResourceView();
    GpuShaderResourceView(const GpuShaderResourceView &) = delete;
    GpuShaderResourceView &operator=(const GpuShaderResourceView &) = delete;
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetMipLevels() const { return m_mipLevels; }
    // Any sample of the texture, however filtered, is then opaque (white).
    bool IsOpaque() const { return m_facts && m_facts->opaque; }
    bool IsOpaqueWhite() const { return m_facts && m_facts->white; }

  private:
    friend class GpuDevice;
    friend class GpuDeviceContext;
    GpuShaderResourceView() = default;
    std::shared_ptr<const TexelFacts> m_facts;
    uint32_t m_texture = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_mipLevels = 1;
  };

  class GpuRenderTargetView
  {
  public:
    ~GpuRenderTargetView();
    GpuRenderTargetView(const GpuRenderTargetView &) = delete;
    GpuRenderTargetView &operator=(const GpuRenderTargetView &) = delete;
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }

  private:
    friend class GpuDevice;
    friend class GpuDeviceContext;
    GpuRenderTargetView() = default;
    uint32_t m_texture = 0;
    uint32_t m_framebuffer = 0;
    uint32_t m_attachedDepth = 0;
    bool m_window = false;  // the window's back buffer, rows bottom first
    uint32_t m_width = 0;
    uint32_t m_height = 0;
  };

  class GpuDepthStencilView
  {
  public:
    ~GpuDepthStencilView();
    GpuDepthStencilView(const GpuDepthStencilView &) = delete;
    GpuDepthStencilView &operator=(const GpuDepthStencilView &) = delete;

  private:
    friend class GpuDevice;
    friend class GpuDeviceContext;
    GpuDepthStencilView() = default;
    uint32_t m_texture = 0;
    uint32_t m_framebuffer = 0;  // depth only, for clearing
    // A clear is carried out by the first draw that tests depth: frames that
    // never test it skip a window-sized fill, which a software rasteriser
    // pays in full.
    bool m_clearPending = false;
    float m_clearDepth = 1.0f;
  };

  class GpuVertexShader
  {
  public:
    ~GpuVertexShader();
    GpuVertexShader(const GpuVertexShader &) = delete;
    GpuVertexShader &operator=(const GpuVertexShader &) = delete;

  private:
    friend class GpuDevice;
    friend class GpuDeviceContext;
    GpuVertexShader() = default;
    uint32_t m_id = 0;
  };

  class GpuPixelShader
  {
  public:
    ~GpuPixelShader();
    GpuPixelShader(const GpuPixelShader &) = delete;
    GpuPixelShader &operator=(const GpuPixelShader &) = delete;

  private:
    friend class GpuDevice;
    friend class GpuDeviceContext;
    GpuPixelShader() = default;
    uint32_t m_id = 0;
  };

  class GpuInputLayout
  {
  public:
    GpuInputLayout(const GpuInputLayout &) = delete;
    GpuInputLayout &operator=(const GpuInputLayout &) = delete;
    ~GpuInputLayout();

  private:
    friend class GpuDevice;
    friend class GpuDeviceContext;
    GpuInputLayout() = default;
    struct Element
    {
      int location;
      int components;
      uint32_t glType;
      uint32_t offset;
    };
    std::vector<Element> m_elements;
  };

  class GpuBlendState
  {
  public:
    GpuBlendState(const GpuBlendState &) = delete;
    GpuBlendState &operator=(const GpuBlendState &) = delete;
    ~GpuBlendState();
    const BlendDesc &GetDesc() const { return m_desc; }

  private:
    friend class GpuDevice;
    friend class GpuDeviceContext;
    GpuBlendState() = default;
    BlendDesc m_desc;
  };

  class GpuSamplerState
  {
  public:
    ~GpuSamplerState();
    GpuSamplerState(const GpuSamplerState &) = delete;
    GpuSamplerState &operator=(const GpuSamplerState &) = delete;
    const SamplerDesc &GetDesc() const { return m_desc; }

  private:
    friend class GpuDevice;
    friend class GpuDeviceContext;
    GpuSamplerState() = default;
    SamplerDesc m_desc;
    uint32_t m_id = 0;
    uint32_t m_noMipId = 0;  // the same filtering without mip levels, for single-level textures
  };

  class GpuRasterizerState
  {
  public:
    GpuRasterizerState(const GpuRasterizerState &) = delete;
    GpuRasterizerState &operator=(const GpuRasterizerState &) = delete;
    ~GpuRasterizerState();

  private:
    friend class GpuDevice;
    friend class GpuDeviceContext;
    GpuRasterizerState() = default;
    RasterizerDesc m_desc;
  };

  class GpuDepthStencilState
  {
  public:
    GpuDepthStencilState(const GpuDepthStencilState &) = delete;
    GpuDepthStencilState &operator=(const GpuDepthStencilState &) = delete;
    ~GpuDepthStencilState();

  private:
    friend class GpuDevice;
    friend class GpuDeviceContext;
    GpuDepthStencilState() = default;
    DepthStencilDesc m_desc;
  };
}
