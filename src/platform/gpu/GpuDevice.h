#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gpu/GpuResources.h"
#include "platform/gpu/GpuTypes.h"

// The device, immediate context and swap chain of the one window, on OpenGL 3.3
// core through SDL. Rendering keeps the design's conventions: targets are stored
// with their top row first, viewports count from the top-left corner and clip
// depth runs from 0 to 1. Shaders are GLSL text; the module puts the version
// line and the helpers below in front of each one:
//   vertex shaders: vec4 ToTarget(vec4 clip) - call it on the design's clip
//     position before writing gl_Position (flips y and maps depth 0..1);
//   pixel shaders: vec2 TargetPixel() - the pixel's position in the target,
//     rows counted from the top, in place of gl_FragCoord (whose rows run
//     the other way on the window);
//   uniform blocks "VSConstants<slot>" and "PSConstants<slot>" take the constant
//   buffers of those slots, sampler uniforms "Texture<slot>" the shader resources.
namespace Platform
{
  namespace GpuInternal
  {
    void ForgetBinding(const void *object);
    // What is drawn outside the context (the copy to the window, the
    // overlay) draws in GL's own rows.
    void DrawInGlRows();
  }

  // Where failures are reported (one line each); standard error until set.
  using GpuMessageHandler = void (*)(const char *message);
  void SetGpuMessageHandler(GpuMessageHandler handler);
  void GpuReport(const char *format, ...) __attribute__((format(printf, 1, 2)));
  // Where things the program goes on without are told (a display that keeps
  // vertical sync on); standard error until set.
  void SetGpuWarningHandler(GpuMessageHandler handler);
  void GpuWarn(const char *format, ...) __attribute__((format(printf, 1, 2)));

  // Drawn straight into the window after the frame's picture, before the swap
  // (the editor's bars); given the window's drawable size. Null: none.
  using PresentOverlay = void (*)(int width, int height);
  void SetPresentOverlay(PresentOverlay overlay);
  // Called last before the swap, with the window's picture complete in its
  // back buffer (screenshots); given the drawable size. Null: none.
  using PresentCapture = void (*)(int width, int height);
  void SetPresentCapture(PresentCapture capture);

  // Sets the GL context attributes (3.3 core, double-buffered). Harmless to call
  // more than once; called again before the context is made.
  void PrepareGpuAttributes();

  class GpuDevice
  {
  public:
    ~GpuDevice();
    GpuDevice(const GpuDevice &) = delete;
    GpuDevice &operator=(const GpuDevice &) = delete;

    // Each returns null, after reporting why, when the object cannot be made.
    std::unique_ptr<GpuBuffer> CreateBuffer(const BufferDesc &desc, const void *initialData);
    std::unique_ptr<GpuTexture2D> CreateTexture2D(const Texture2DDesc &desc, const SubresourceData *initialData);
    std::unique_ptr<GpuShaderResourceView> CreateShaderResourceView(const GpuTexture2D *texture);
    std::unique_ptr<GpuRenderTargetView> CreateRenderTargetView(const GpuTexture2D *texture);
    std::unique_ptr<GpuDepthStencilView> CreateDepthStencilView(const GpuTexture2D *texture);
    std::unique_ptr<GpuVertexShader> CreateVertexShader(const void *code, size_t size);
    std::unique_ptr<GpuPixelShader> CreatePixelShader(const void *code, size_t size);
    std::unique_ptr<GpuInputLayout> CreateInputLayout(const InputElementDesc *elements, uint32_t count,
                                                      const void *vertexShaderCode, size_t size);
    std::unique_ptr<GpuBlendState> CreateBlendState(const BlendDesc &desc);
    std::unique_ptr<GpuSamplerState> CreateSamplerState(const SamplerDesc &desc);
    std::unique_ptr<GpuRasterizerState> CreateRasterizerState(const RasterizerDesc &desc);
    std::unique_ptr<GpuDepthStencilState> CreateDepthStencilState(const DepthStencilDesc &desc);

    // The widest and tallest texture the device makes.
    uint32_t MaxTextureSize() const;

  private:
    friend bool CreateDeviceAndSwapChain(void *, const SwapChainDesc &, std::unique_ptr<GpuDevice> &,
                                         std::unique_ptr<GpuDeviceContext> &, std::unique_ptr<GpuSwapChain> &);
    GpuDevice() = default;
    void *m_glContext = nullptr;
  };

  class GpuDeviceContext
  {
  public:
    ~GpuDeviceContext();
    GpuDeviceContext(const GpuDeviceContext &) = delete;
    GpuDeviceContext &operator=(const GpuDeviceContext &) = delete;

    void OMSetRenderTargets(GpuRenderTargetView *renderTarget, GpuDepthStencilView *depthStencil);
    void OMSetBlendState(const GpuBlendState *state, const float blendFactor[4], uint32_t sampleMask);
    void OMSetDepthStencilState(const GpuDepthStencilState *state, uint32_t stencilRef);
    void RSSetState(const GpuRasterizerState *state);
    void RSSetViewports(uint32_t count, const Viewport *viewports);
    Viewport RSGetViewport() const { return m_viewport; }
    // The pixels the viewport covers on the bound target (top-left origin):
    // GL places it on whole pixels, so a fractional corner is rounded down,
    // the same on the window as on a texture.
    Rect RSGetViewportPixels() const;
    // The rectangle the pixel shaders' StretchedOver takes to stretch a
    // texture over those pixels: their corner, one over their size.
    void StretchedOverViewport(float rectangle[4]) const;

    void IASetInputLayout(const GpuInputLayout *layout);
    void IASetVertexBuffers(GpuBuffer *buffer, uint32_t stride, uint32_t offset);
    void IASetIndexBuffer(GpuBuffer *buffer, Format format, uint32_t offset);
    void IASetPrimitiveTopology(PrimitiveTopology topology);

    void VSSetShader(const GpuVertexShader *shader);
    void VSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer *const *buffers);
    void PSSetShader(const GpuPixelShader *shader);
    void PSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer *const *buffers);
    void PSSetShaderResources(uint32_t startSlot, uint32_t count, const GpuShaderResourceView *const *views);
    void PSSetSamplers(uint32_t startSlot, uint32_t count, const GpuSamplerState *const *samplers);

    // Draws are cut to the rectangle (target pixels, top-left origin) until it
    // is set again; null: nothing is cut.
    void SetClipRect(const Rect *rect);

    void ClearRenderTargetView(GpuRenderTargetView *view, const float color[4]);
    // Clears only the rectangles (target pixels, top-left origin).
    void ClearRenderTargetView(GpuRenderTargetView *view, const float color[4], const Rect *rects, size_t count);
    void ClearDepthStencilView(GpuDepthStencilView *view, float depth);

    // Dynamic buffers only; the buffer's old contents are discarded when it is
    // unmapped and the first usedBytes (all when 0) are sent.
    void *Map(GpuBuffer *buffer, MapKind kind);
    void Unmap(GpuBuffer *buffer, size_t usedBytes = 0);
    void UpdateSubresource(GpuBuffer *buffer, const void *data);
    void UpdateSubresource(GpuTexture2D *texture, const void *data, uint32_t rowPitch);

    void Draw(uint32_t vertexCount, uint32_t startVertex);
    void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex);
    // As DrawIndexed, the indices known to lie in [firstVertex, lastVertex]:
    // the driver then reads those vertices alone, not the whole buffer.
    void DrawIndexedRange(uint32_t indexCount, uint32_t startIndex, uint32_t firstVertex, uint32_t lastVertex);

    // Copies an R8G8B8A8 texture back to memory (top row first, 4 bytes a pixel).
    bool ReadBack(const GpuTexture2D *texture, std::vector<uint8_t> &rgba);

    // Draw and DrawIndexed calls since the last reset.
    uint32_t GetDrawCallCount() const { return m_drawCalls; }
    void ResetDrawCallCount() { m_drawCalls = 0; }

    void Flush();
    void Finish();

  private:
    friend bool CreateDeviceAndSwapChain(void *, const SwapChainDesc &, std::unique_ptr<GpuDevice> &,
                                         std::unique_ptr<GpuDeviceContext> &, std::unique_ptr<GpuSwapChain> &);
    GpuDeviceContext() = default;
    bool PrepareDraw();
    friend void GpuInternal::ForgetBinding(const void *object);
    friend void GpuInternal::DrawInGlRows();
    void Forget(const void *object);
    uint32_t ProgramFor(uint32_t vertexShader, uint32_t pixelShader);
    void RestoreFramebuffer(bool withDepth = false);
    static int32_t RowFromBottom(const GpuRenderTargetView *view, int32_t top, int32_t bottom);
    void ClearPendingDepth(GpuDepthStencilView *view);

    GpuRenderTargetView *m_renderTarget = nullptr;
    GpuDepthStencilView *m_depthStencil = nullptr;
    const GpuBlendState *m_blend = nullptr;
    float m_blendFactor[4] = {1, 1, 1, 1};
    const GpuDepthStencilState *m_depthState = nullptr;
    const GpuRasterizerState *m_rasterizer = nullptr;
    Viewport m_viewport;
    bool m_clipped = false;
    Rect m_clip;
    const GpuInputLayout *m_layout = nullptr;
    GpuBuffer *m_vertexBuffer = nullptr;
    uint32_t m_vertexStride = 0;
    uint32_t m_vertexOffset = 0;
    GpuBuffer *m_indexBuffer = nullptr;
    Format m_indexFormat = Format::R32_UInt;
    uint32_t m_indexOffset = 0;
    PrimitiveTopology m_topology = PrimitiveTopology::TriangleList;
    const GpuVertexShader *m_vertexShader = nullptr;
    const GpuPixelShader *m_pixelShader = nullptr;
    GpuBuffer *m_vsConstants[kMaxConstantBufferSlots] = {};
    GpuBuffer *m_psConstants[kMaxConstantBufferSlots] = {};
    const GpuShaderResourceView *m_resources[kMaxShaderResourceSlots] = {};
    const GpuSamplerState *m_samplers[kMaxShaderResourceSlots] = {};
    uint32_t m_vertexArray = 0;
    uint32_t m_readFramebuffer = 0;
    uint32_t m_drawCalls = 0;
    // Per linked program: where its pixel preamble's row direction lives and
    // what it was last given (the window's rows run the other way).
    struct ProgramRows
    {
      int location = -1;
      bool rowsUp = false;
      float height = 0.0f;
    };
    std::unordered_map<uint32_t, ProgramRows> m_programRows;
    bool m_rowsUp = false;  // GL is turning the window's rows round
    bool m_depthOnWindowReported = false;
  };

  class GpuSwapChain
  {
  public:
    ~GpuSwapChain();
    GpuSwapChain(const GpuSwapChain &) = delete;
    GpuSwapChain &operator=(const GpuSwapChain &) = delete;

    // The back buffer: R8G8B8A8 of the window size, read back top row first.
    // While it has the window's drawable size it is the window's own (drawn
    // into directly, not read by shaders); else a texture of ours that
    // Present copies to the window.
    GpuTexture2D *GetBuffer() const { return m_backBuffer.get(); }
    bool DrawsIntoWindow() const { return m_backBuffer && m_backBuffer->m_window; }
    // Whether the next back buffer (ResizeBuffers) may be the window's own;
    // false keeps a texture of ours, so both can be compared.
    void AllowDrawingIntoWindow(bool allowed) { m_intoWindow = allowed; }
    const SwapChainDesc &GetDesc() const { return m_desc; }

    // Shows the back buffer; syncInterval 1 waits for the vertical blank, 0 not.
    bool Present(uint32_t syncInterval, uint32_t flags);
    // Every view of the old back buffer must be released first.
    bool ResizeBuffers(uint32_t bufferCount, uint32_t width, uint32_t height, Format format, uint32_t flags);
    bool SetFullscreenState(bool fullscreen);
    bool GetFullscreenState() const { return m_fullscreen; }
    int GetSwapInterval() const { return m_swapInterval; }

  private:
    friend bool CreateDeviceAndSwapChain(void *, const SwapChainDesc &, std::unique_ptr<GpuDevice> &,
                                         std::unique_ptr<GpuDeviceContext> &, std::unique_ptr<GpuSwapChain> &);
    GpuSwapChain() = default;
    void ClearNewBuffer();
    bool MakeBackBuffer();
    bool MakeCopyProgram();
    void CopyToWindow(int width, int height);

    void *m_window = nullptr;
    SwapChainDesc m_desc;
    std::unique_ptr<GpuTexture2D> m_backBuffer;
    uint32_t m_framebuffer = 0;
    uint32_t m_copyProgram = 0;
    uint32_t m_copyVertexArray = 0;
    bool m_copyTried = false;
    bool m_intoWindow = true;
    bool m_fullscreen = false;
    int m_swapInterval = -1;
  };

  // Makes the GL 3.3 core context on the SDL window (GetNative of the window),
  // its device, immediate context and swap chain. False, with a reported reason,
  // when the context cannot be made; the outputs are then null.
  bool CreateDeviceAndSwapChain(void *nativeWindow, const SwapChainDesc &desc, std::unique_ptr<GpuDevice> &device,
                                std::unique_ptr<GpuDeviceContext> &context, std::unique_ptr<GpuSwapChain> &swapChain);
}
