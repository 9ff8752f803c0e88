/*
 * Owns the window's graphics device and what is drawn with it, from start-up through resizes to
 * teardown. Initialize makes the device first, then the targets, states, cameras and effects that
 * depend on it; a frame then runs from ClearFrame through the draws to Present. Resources live in
 * lists, and a Handle is a type plus an index into one of them, so releasing an object empties its
 * slot without moving the others. Resize replaces what depends on the window's size. Changes to
 * light targets also drop the record of the light they hold, so that a stale one is not reused.
 */
#include "renderer/RenderContext.h"

#include <cstring>
#include <new>

#include "engine/debug/RepeatedLines.h"
#include "engine/debug/TraceLog.h"

namespace DirectVantor
{
  using Framework::Trace;
  using Framework::TRACE_ERROR;

  RenderContext *g_RenderContext = nullptr;
  float g_ScreenWidth = 0.0f;
  float g_ScreenHeight = 0.0f;

  namespace
  {
    // A failure the device meets on every frame, or on every request for a
    // texture it cannot make, goes through the count of repeated lines, each
    // message under its own count.
    void ForwardGpuMessage(const char *message)
    {
      if (Framework::TakeRepeatedLine(TRACE_ERROR, "graphics device failures", message))
        Trace(TRACE_ERROR, "%s", message);
    }
    // A display that keeps vertical sync on under -novsync still draws.
    void ForwardGpuWarning(const char *message) { Trace(Framework::TRACE_WARNING, "%s", message); }

    // Corners come as top left, top right, bottom left, bottom right, the order CreateQuads stores
    // them in; the two triangles share the edge between corners 1 and 2.
    constexpr uint32_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
  }

  // The caller owns the returned object. Its constructor has already set g_RenderContext, but
  // nothing can be drawn until Initialize has run.
  RenderContext *CreateRenderContext()
  {
    RenderContext *context = new (std::nothrow) RenderContext();
    if (!context)
      Trace(TRACE_ERROR, "Renderer: out of memory for the render context");
    return context;
  }

  // The newest context takes the global over, which is why the destructor clears it only when it
  // still points at itself.
  RenderContext::RenderContext() { g_RenderContext = this; }

  RenderContext::~RenderContext()
  {
    // Fullscreen is left while the swap chain still exists to do it.
    if (m_swapChain && m_fullscreen)
      m_swapChain->SetFullscreenState(false);
    // This must come before the lists are cleared, since ReleaseObject finds the objects by index
    // in them.
    for (const Handle &handle : m_allHandles)
      ReleaseObject(handle);
    m_allHandles.clear();
    m_fonts.clear();
    m_textures.clear();
    m_fallbackImage.reset();
    m_whiteView.reset();
    m_whiteTexture.reset();
    m_vertexBuffers.clear();
    m_constantBuffers.clear();
    m_renderTargets.clear();
    m_atlases.clear();
    m_backBufferView.reset();
    m_depthView.reset();
    m_depthTexture.reset();
    m_sampler.reset();
    m_blendStates.clear();
    m_cameras.clear();
    m_genEffect.reset();
    m_litComposite.reset();
    m_pointLight.reset();
    m_lightQuadVertices.reset();
    m_texturedQuadVertices.reset();
    m_quadIndices.reset();
    for (auto &layer : m_batches)
      for (auto &batch : layer)
        batch.reset();
    m_primitiveBatch.reset();
    m_basicLayout.reset();
    m_basicEffect.reset();
    m_states.reset();
    m_swapChain.reset();
    m_context.reset();
    m_device.reset();  // last: the GL context goes with it
    if (g_RenderContext == this)
      g_RenderContext = nullptr;
  }

  // Without a usable size or a device it returns false at once and stays uninitialized. Later
  // failures are only gathered in ok, so that one run logs them all; the context then counts as
  // initialized although the result is false.
  bool RenderContext::Initialize(void *window, float width, float height)
  {
    if (m_initialized)
    {
      Trace(TRACE_ERROR, "Renderer: already initialized");
      return false;
    }
    // The cast drops fractions, so a width of 0.5 becomes 0 and is refused below.
    m_viewport.width = static_cast<int32_t>(width);
    m_viewport.height = static_cast<int32_t>(height);
    m_viewport.offsetX = m_viewport.offsetY = 0.0f;
    if (m_viewport.width <= 0 || m_viewport.height <= 0)
    {
      Trace(TRACE_ERROR, "Renderer: cannot draw into a %dx%d window", m_viewport.width, m_viewport.height);
      return false;
    }
    // CreateBackBufferViews takes the depth buffer's size from these two, so they are set before
    // it is called.
    g_ScreenWidth = static_cast<float>(m_viewport.width);
    g_ScreenHeight = static_cast<float>(m_viewport.height);
    m_window = window;
    // The handlers are in place before the device is made, so messages from its creation reach the
    // log too.
    Platform::SetGpuMessageHandler(ForwardGpuMessage);
    Platform::SetGpuWarningHandler(ForwardGpuWarning);

    Platform::SwapChainDesc desc;
    desc.width = static_cast<uint32_t>(m_viewport.width);
    desc.height = static_cast<uint32_t>(m_viewport.height);
    desc.format = Platform::Format::R8G8B8A8_UNorm;
    desc.bufferCount = 1;
    desc.windowed = true;
    if (!Platform::CreateDeviceAndSwapChain(window, desc, m_device, m_context, m_swapChain))
    {
      Trace(TRACE_ERROR, "Renderer: no graphics device; nothing can be drawn");
      return false;
    }
    Platform::GpuDevice *device = m_device.get();

    m_basicEffect = std::make_unique<Platform::BasicEffect>(device);
    m_basicEffect->SetVertexColorEnabled(true);
    m_states = std::make_unique<Platform::CommonStates>(device);

    for (auto &layer : m_batches)
      for (auto &batch : layer)
      {
        batch = std::make_unique<Platform::SpriteBatch>(device, m_context.get());
        batch->SetRotation(Platform::SpriteRotation::Unspecified);
      }

    bool ok = true;
    // The creation stands left of && so that it still runs after an earlier failure; with ok
    // first, one failed target would skip the rest.
    for (Handle &light : m_layerLightTargets)
      ok = CreateRenderTarget(light, Platform::Format::R8G8B8A8_UNorm, 1920, 1080, true) && ok;
    m_lightTarget = m_layerLightTargets[0];
    // The light of a layer lit white everywhere.
    const uint8_t white[4] = {255, 255, 255, 255};
    Platform::Texture2DDesc whiteDesc;
    whiteDesc.width = whiteDesc.height = 1;
    const Platform::SubresourceData whiteTexel{white, 4};
    m_whiteTexture = device->CreateTexture2D(whiteDesc, &whiteTexel);
    if (m_whiteTexture)
      m_whiteView = device->CreateShaderResourceView(m_whiteTexture.get());
    ok = CreateRenderTarget(m_layerTarget, Platform::Format::R8G8B8A8_UNorm, m_viewport.width, m_viewport.height,
                            false) && ok;

    m_primitiveBatch = std::make_unique<Platform::PrimitiveBatch>(device, m_context.get(), 6144, 2048);

    ok = CreateBackBufferViews() && ok;
    SetBackBufferTarget();
    SetViewport(0.0f, 0.0f, static_cast<float>(m_viewport.width), static_cast<float>(m_viewport.height));

    Platform::SamplerDesc sampler;
    sampler.filter = Platform::Filter::MinMagMipLinear;
    sampler.addressU = sampler.addressV = sampler.addressW = Platform::AddressMode::Wrap;
    sampler.mipLodBias = 0.0f;
    sampler.maxAnisotropy = 16;
    sampler.comparisonFunc = Platform::ComparisonFunc::Never;
    sampler.minLod = 0.0f;
    sampler.maxLod = 3.402823466e+38f;
    m_sampler = device->CreateSamplerState(sampler);
    // No sampler means no blend states either, and ok ends false.
    ok = m_sampler && CreateBlendStates() && ok;

    const float w = static_cast<float>(m_viewport.width), h = static_cast<float>(m_viewport.height);
    // The list holds the cameras by pointer, so the raw pointers handed out here stay valid when
    // later cameras make it grow.
    auto add = [this](float cw, float ch, bool perspective) {
      m_cameras.push_back(std::make_unique<Camera>(cw, ch, perspective));
      return m_cameras.back().get();
    };
    // Cameras of 1920 by 1080 keep that size whatever the window does; the two made from w and h
    // are updated by Resize.
    m_fixedScreenCamera = add(1920.0f, 1080.0f, false);
    m_windowScreenCamera = add(w, h, false);
    m_defaultGameCamera = add(1920.0f, 1080.0f, true);
    m_activeGameCamera = m_drawCamera = m_defaultGameCamera;
    m_fallbackGameCamera = add(1920.0f, 1080.0f, true);
    m_windowGameCamera = add(w, h, true);

    m_basicEffect->SetProjection(m_windowScreenCamera->GetProjection().ToGpu());
    const void *code = nullptr;
    size_t codeSize = 0;
    m_basicEffect->GetVertexShaderBytecode(&code, &codeSize);
    // Position is three floats, 12 bytes, so the colour starts at offset 12. The layout is made
    // against the effect's vertex shader, whose bytecode must be fetched first.
    const Platform::InputElementDesc layout[] = {
      {"POSITION", 0, Platform::Format::R32G32B32_Float, 0},
      {"COLOR", 0, Platform::Format::R32G32B32A32_Float, 12},
    };
    m_basicLayout = device->CreateInputLayout(layout, 2, code, codeSize);
    ok = m_basicLayout && m_basicEffect->IsValid() && ok;

    m_genEffect = std::make_unique<GenEffect>(device);
    m_litComposite = std::make_unique<LitComposite>(device);
    ok = CreateQuads() && ok;
    m_pointLight = std::make_unique<PointLight>(device);
    if (!m_genEffect->IsValid() || !m_pointLight->IsValid())
    {
      Trace(TRACE_ERROR, "Renderer: the shaders under content/shaders are missing or broken; layers cannot be "
                         "composed");
      ok = false;
    }

    // Set even when ok is false: a second call is refused, and a later SetLetterboxLock resizes at
    // once.
    m_initialized = true;
    // A lock set before the device existed shapes the first picture too.
    if (m_letterboxLock)
      Resize(m_viewport.width, m_viewport.height);
    if (!ok)
      Trace(TRACE_ERROR, "Renderer: initialized with failures; see the lines above");
    return ok;
  }

  // The depth buffer covers the whole window, not the letterboxed viewport, because the views are
  // bound together and must agree in size. Callers update g_ScreenWidth, g_ScreenHeight and the
  // swap chain first.
  bool RenderContext::CreateBackBufferViews()
  {
    Platform::Texture2DDesc depth;
    depth.width = static_cast<uint32_t>(g_ScreenWidth);
    depth.height = static_cast<uint32_t>(g_ScreenHeight);
    depth.mipLevels = 1;
    depth.format = Platform::Format::D32_Float;
    depth.bindFlags = Platform::BindDepthStencil;
    m_depthTexture = m_device->CreateTexture2D(depth, nullptr);
    if (m_depthTexture)
      m_depthView = m_device->CreateDepthStencilView(m_depthTexture.get());
    m_backBufferView = m_device->CreateRenderTargetView(m_swapChain->GetBuffer());
    if (!m_depthView || !m_backBufferView)
    {
      Trace(TRACE_ERROR, "Renderer: cannot make the back buffer's views");
      return false;
    }
    return true;
  }

  // The context is unbound first, so it does not keep views that are about to be destroyed, and
  // the views go before the swap chain replaces the buffer they refer to.
  void RenderContext::ReleaseBackBuffer()
  {
    m_context->OMSetRenderTargets(nullptr, nullptr);
    m_backBufferView.reset();
    m_depthView.reset();
    m_depthTexture.reset();
  }

  bool RenderContext::CreateBlendStates()
  {
    using Platform::Blend;
    // The table's blends in their pre-multiplied form: every colour reaching a
    // target is already multiplied by its alpha, so a source factor of
    // SRC_ALPHA would multiply it twice and becomes ONE.
    struct Entry
    {
      int key;
      Blend src, dest, srcAlpha, destAlpha;
    };
    // Key 0 lays the source over the target: 0.5 at alpha 0.5 on 0.4 gives 0.5 + 0.4 x 0.5 = 0.7.
    // Key 1 weights the target by its own alpha instead. Key 2 blends colour like key 0 but leaves
    // the target's alpha alone. Key 3 multiplies the target by the source colour, so 0.8 under 0.5
    // becomes 0.4.
    const Entry table[] = {
      {0, Blend::One, Blend::InvSrcAlpha, Blend::One, Blend::One},
      {1, Blend::One, Blend::DestAlpha, Blend::One, Blend::One},
      {2, Blend::One, Blend::InvSrcAlpha, Blend::Zero, Blend::One},
      {3, Blend::Zero, Blend::SrcColor, Blend::Zero, Blend::DestAlpha},
    };
    for (const Entry &entry : table)
    {
      Platform::BlendDesc desc;
      desc.alphaToCoverageEnable = false;
      desc.independentBlendEnable = false;
      desc.renderTarget.blendEnable = true;
      desc.renderTarget.srcBlend = entry.src;
      desc.renderTarget.destBlend = entry.dest;
      desc.renderTarget.blendOp = Platform::BlendOp::Add;
      desc.renderTarget.srcBlendAlpha = entry.srcAlpha;
      desc.renderTarget.destBlendAlpha = entry.destAlpha;
      desc.renderTarget.blendOpAlpha = Platform::BlendOp::Add;
      desc.renderTarget.renderTargetWriteMask = Platform::ColorWriteAll;
      // The first failure ends the loop, and keys after it have no usable state; SetBlendState
      // logs such a key and leaves the bound state as it was.
      m_blendStates[entry.key] = m_device->CreateBlendState(desc);
      if (!m_blendStates[entry.key])
        return false;
    }
    return true;
  }

  bool RenderContext::CreateQuads()
  {
    // Both quads span clip space from -1 to 1. The light quad has three floats per corner; the
    // textured one adds u and v, with v = 0 at the top edge, where y is 1.
    const float light[12] = {-1, 1, 0, 1, 1, 0, -1, -1, 0, 1, -1, 0};
    const float textured[20] = {-1, 1, 0, 0, 0, 1, 1, 0, 1, 0, -1, -1, 0, 0, 1, 1, -1, 0, 1, 1};
    m_lightQuadVertices =
      m_device->CreateBuffer({sizeof(light), Platform::Usage::Default, Platform::BindVertexBuffer, false}, light);
    m_texturedQuadVertices = m_device->CreateBuffer(
      {sizeof(textured), Platform::Usage::Default, Platform::BindVertexBuffer, false}, textured);
    m_quadIndices = m_device->CreateBuffer(
      {sizeof(kQuadIndices), Platform::Usage::Default, Platform::BindIndexBuffer, false}, kQuadIndices);
    return m_lightQuadVertices && m_texturedQuadVertices && m_quadIndices;
  }

  // The flag is kept even without a swap chain; the destructor reads it to decide whether to leave
  // fullscreen.
  void RenderContext::SetFullscreen(bool fullscreen)
  {
    m_fullscreen = fullscreen;
    if (m_swapChain)
      m_swapChain->SetFullscreenState(fullscreen);
  }

  // Before Initialize only the flag changes, and Initialize applies it at its end.
  void RenderContext::SetLetterboxLock(bool locked)
  {
    if (locked == m_letterboxLock)
      return;
    m_letterboxLock = locked;
    // The size comes from the swap chain because m_viewport may already be cut down by the
    // letterbox; starting from that would not give the window's full size back.
    if (m_initialized && m_swapChain)
      Resize(static_cast<int>(m_swapChain->GetDesc().width), static_cast<int>(m_swapChain->GetDesc().height));
  }

  // The order matters: the new sizes are stored, the old views dropped, the buffers resized, and
  // only then new views made and bound. Width and height are the window's; the layer target and
  // window cameras take the letterboxed size.
  void RenderContext::Resize(int width, int height)
  {
    if (!m_swapChain)
      return;
    // A minimized window reports a zero size: keep every target as it is.
    Letterbox letterbox;
    if (!ComputeLetterbox(width, height, m_letterboxLock, letterbox))
      return;
    m_viewport = letterbox.viewport;
    // Held light was drawn for the old viewport, so the next frame has to draw it anew.
    ForgetHeldLight();
    m_letterboxScaleX = letterbox.scaleX;
    m_letterboxScaleY = letterbox.scaleY;
    g_ScreenWidth = static_cast<float>(width);
    g_ScreenHeight = static_cast<float>(height);

    ReleaseBackBuffer();
    if (!m_swapChain->ResizeBuffers(1, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    Platform::Format::R8G8B8A8_UNorm, 0))
      Trace(TRACE_ERROR, "Renderer: cannot resize the back buffer to %dx%d", width, height);
    SetViewport(m_viewport.offsetX, m_viewport.offsetY, static_cast<float>(m_viewport.width),
                static_cast<float>(m_viewport.height));
    CreateBackBufferViews();
    SetBackBufferTarget();

    // The layer target is remade in its own slot, so a storm of resizes keeps
    // one target, not one per resize.
    std::unique_ptr<RenderTarget> layer =
        MakeRenderTarget(Platform::Format::R8G8B8A8_UNorm, m_viewport.width, m_viewport.height, false);
    // Reusing the slot keeps m_layerTarget's value, so copies of the handle still name the current
    // target. If the new target could not be made, the old one stays with its old size. The push
    // below serves only a context whose layer target was never made.
    if (layer && m_layerTarget.type == OT_RENDERTARGET && m_layerTarget.value < m_renderTargets.size())
      m_renderTargets[m_layerTarget.value] = std::move(layer);
    else if (layer)
    {
      m_renderTargets.push_back(std::move(layer));
      m_layerTarget = Handle(OT_RENDERTARGET, m_renderTargets.size() - 1);
    }
    const float vw = static_cast<float>(m_viewport.width), vh = static_cast<float>(m_viewport.height);
    if (m_windowScreenCamera)
      m_windowScreenCamera->SetScreenSize(vw, vh);
    if (m_windowGameCamera)
      m_windowGameCamera->SetScreenSize(vw, vh);
    if (m_basicEffect && m_windowScreenCamera)
    {
      m_basicEffect->SetProjection(m_windowScreenCamera->GetProjection().ToGpu());
      const void *code = nullptr;
      size_t size = 0;
      m_basicEffect->GetVertexShaderBytecode(&code, &size);
      const Platform::InputElementDesc layout[] = {
        {"POSITION", 0, Platform::Format::R32G32B32_Float, 0},
        {"COLOR", 0, Platform::Format::R32G32B32A32_Float, 12},
      };
      // The previous layout stays in use when a new one cannot be made.
      if (auto rebuilt = m_device->CreateInputLayout(layout, 2, code, size))
        m_basicLayout = std::move(rebuilt);
    }
  }

  // Starts a frame: the counts that GetFrameStats reports go back to zero and the picture becomes
  // opaque black, with depth at 1, the far end of the range.
  void RenderContext::ClearFrame()
  {
    if (!m_context)
      return;
    m_context->ResetDrawCallCount();
    m_lightsDrawn = 0;
    for (auto &layer : m_batches)
      for (auto &batch : layer)
        if (batch)
          batch->ResetDrawCallCount();
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    m_context->ClearRenderTargetView(m_backBufferView.get(), black);
    m_context->ClearDepthStencilView(m_depthView.get(), 1.0f);
    // The picture counts as blank only if there was a back buffer view to clear.
    m_pictureBlank = m_backBufferView != nullptr;
  }

  void RenderContext::Present()
  {
    if (!m_swapChain)
      return;
    // Queued debug shapes are flushed before the swap, so they appear in the picture being shown.
    FlushDebugQueues();
    m_context->IASetPrimitiveTopology(Platform::PrimitiveTopology::TriangleList);
    m_swapChain->Present(m_vsync ? 1u : 0u, 0);
  }

  // The handle is invalidated first, so a failure never leaves an old value in out. The target is
  // not entered in m_allHandles; it is freed with m_renderTargets.
  bool RenderContext::CreateRenderTarget(Handle &out, Platform::Format format, int width, int height, bool withDepth)
  {
    out = Handle::Invalid();
    std::unique_ptr<RenderTarget> target = MakeRenderTarget(format, width, height, withDepth);
    if (!target)
      return false;
    m_renderTargets.push_back(std::move(target));
    out = Handle(OT_RENDERTARGET, m_renderTargets.size() - 1);
    return true;
  }

  // Gives a complete target or null: if a view is missing, the parts already made are freed with
  // the record. It does not touch the list, which lets Resize put the result into an existing
  // slot.
  std::unique_ptr<RenderTarget> RenderContext::MakeRenderTarget(Platform::Format format, int width, int height,
                                                                bool withDepth)
  {
    if (!m_device || width <= 0 || height <= 0)
    {
      Trace(TRACE_ERROR, "Renderer: cannot make a %dx%d render target", width, height);
      return nullptr;
    }
    auto target = std::make_unique<RenderTarget>();
    Platform::Texture2DDesc desc;
    desc.width = static_cast<uint32_t>(width);
    desc.height = static_cast<uint32_t>(height);
    desc.mipLevels = 1;
    desc.format = format;
    desc.bindFlags = Platform::BindRenderTarget | Platform::BindShaderResource;
    target->texture = m_device->CreateTexture2D(desc, nullptr);
    if (target->texture)
    {
      target->renderTargetView = m_device->CreateRenderTargetView(target->texture.get());
      target->shaderResourceView = m_device->CreateShaderResourceView(target->texture.get());
    }
    if (withDepth)
    {
      // The depth texture copies the colour texture's size, as the two are bound together, but
      // needs its own format and bind flag.
      Platform::Texture2DDesc depth = desc;
      depth.format = Platform::Format::D32_Float;
      depth.bindFlags = Platform::BindDepthStencil;
      target->depthTexture = m_device->CreateTexture2D(depth, nullptr);
      if (target->depthTexture)
        target->depthStencilView = m_device->CreateDepthStencilView(target->depthTexture.get());
      target->hasDepth = true;
    }
    if (!target->renderTargetView || !target->shaderResourceView || (withDepth && !target->depthStencilView))
    {
      Trace(TRACE_ERROR, "Renderer: cannot make a %dx%d render target", width, height);
      return nullptr;
    }
    return target;
  }

  bool RenderContext::CreateConstantBuffer(Handle &out, uint32_t byteSize)
  {
    out = Handle::Invalid();
    auto buffer = m_device ? m_device->CreateBuffer(
                               {byteSize, Platform::Usage::Default, Platform::BindConstantBuffer, false}, nullptr)
                           : nullptr;
    if (!buffer)
    {
      Trace(TRACE_ERROR, "Renderer: cannot make a constant buffer of %u bytes", byteSize);
      return false;
    }
    m_constantBuffers.push_back(std::move(buffer));
    out = Handle(OT_CONSTANTBUFFER, m_constantBuffers.size() - 1);
    m_allHandles.push_back(out);
    return true;
  }

  // The buffer can be rewritten by the CPU, unlike a constant buffer made above, and starts out
  // holding a quad.
  bool RenderContext::CreateVertexBuffer(Handle &out, uint32_t byteSize)
  {
    out = Handle::Invalid();
    auto buffer = m_device ? m_device->CreateBuffer(
                               {byteSize, Platform::Usage::Dynamic, Platform::BindVertexBuffer, true}, nullptr)
                           : nullptr;
    if (!buffer)
    {
      Trace(TRACE_ERROR, "Renderer: cannot make a vertex buffer of %u bytes", byteSize);
      return false;
    }
    // A unit quad of two triangles: position and texture coordinate per vertex.
    const float quad[30] = {-0.5f, -0.5f, 0, 0, 1, -0.5f, 0.5f, 0, 0, 0, 0.5f, -0.5f, 0, 1, 1,
                            0.5f,  -0.5f, 0, 1, 1, -0.5f, 0.5f, 0, 0, 0, 0.5f, 0.5f,  0, 1, 0};
    if (void *mapped = m_context->Map(buffer.get(), Platform::MapKind::WriteDiscard))
    {
      // The quad takes 120 bytes, six corners of five floats. A buffer of 60 bytes gets just the
      // first triangle; in one of 200 the last 80 bytes are not written here.
      std::memcpy(mapped, quad, byteSize < sizeof(quad) ? byteSize : sizeof(quad));
      m_context->Unmap(buffer.get());
    }
    m_vertexBuffers.push_back(std::move(buffer));
    out = Handle(OT_VERTEXBUFFER, m_vertexBuffers.size() - 1);
    m_allHandles.push_back(out);
    return true;
  }

  // A released target still has its record, with empty views, so callers must check the view as
  // well as the pointer.
  const RenderTarget *RenderContext::GetRenderTarget(Handle handle) const
  {
    if (handle.type != OT_RENDERTARGET || handle.value >= m_renderTargets.size())
      return nullptr;
    return m_renderTargets[handle.value].get();
  }

  void RenderContext::ClearRenderTarget(Handle target, float r, float g, float b, float a)
  {
    const RenderTarget *record = GetRenderTarget(target);
    if (!record || !record->renderTargetView)
      return;
    // A clear from outside the light pass destroys what a light target held, so its record is
    // dropped. While m_drawingLight is set the light pass itself is clearing, and the record
    // stays.
    if (!m_drawingLight)
      ForgetHeldLight(target);
    const float color[4] = {r, g, b, a};
    m_context->ClearRenderTargetView(record->renderTargetView.get(), color);
  }

  void RenderContext::SetRenderTarget(Handle target)
  {
    const RenderTarget *record = GetRenderTarget(target);
    if (!record || !record->renderTargetView)
      return;
    if (!m_drawingLight)
      ForgetHeldLight(target);
    // A target made without depth borrows the back buffer's depth view.
    m_context->OMSetRenderTargets(record->renderTargetView.get(),
                                  record->hasDepth ? record->depthStencilView.get() : m_depthView.get());
  }

  void RenderContext::SetBackBufferTarget()
  {
    if (m_context)
      m_context->OMSetRenderTargets(m_backBufferView.get(), m_depthView.get());
  }

  const Platform::GpuBlendState *RenderContext::GetBlendState(int key) const
  {
    auto it = m_blendStates.find(key);
    return it == m_blendStates.end() ? nullptr : it->second.get();
  }

  // An unknown key is logged and the state bound before stays in force.
  void RenderContext::SetBlendState(int key)
  {
    const Platform::GpuBlendState *state = GetBlendState(key);
    if (!state)
    {
      Trace(TRACE_ERROR, "Renderer: no blend state %d", key);
      return;
    }
    const float factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_context->OMSetBlendState(state, factor, 0xFFFFFFFFu);
  }

  void RenderContext::SetViewport(float x, float y, float width, float height)
  {
    if (!m_context)
      return;
    Platform::Viewport viewport{x, y, width, height, 0.0f, 1.0f};
    m_context->RSSetViewports(1, &viewport);
  }

  // Buffers are destroyed and their slots left null; a texture or render target keeps its record
  // and gives up its contents. Indices past the end and types without a case here are ignored, and
  // releasing twice does no more than once for buffers and targets.
  void RenderContext::ReleaseObject(Handle handle)
  {
    // Held light may have been drawn from the object or into it, so all of it is forgotten,
    // whatever the type.
    ForgetHeldLight();
    switch (handle.type)
    {
    case OT_TEXTURE:
      if (handle.value < m_textures.size() && m_textures[handle.value])
        m_textures[handle.value]->Release();
      break;
    case OT_VERTEXBUFFER:
      if (handle.value < m_vertexBuffers.size())
        m_vertexBuffers[handle.value].reset();
      break;
    case OT_CONSTANTBUFFER:
      if (handle.value < m_constantBuffers.size())
        m_constantBuffers[handle.value].reset();
      break;
    case OT_RENDERTARGET:
      if (handle.value < m_renderTargets.size() && m_renderTargets[handle.value])
      {
        // The slot stays, so later targets keep their indices.
        RenderTarget &target = *m_renderTargets[handle.value];
        target.renderTargetView.reset();
        target.shaderResourceView.reset();
        target.texture.reset();
        target.depthStencilView.reset();
        target.depthTexture.reset();
      }
      break;
    default: break;
    }
  }

  // Works before Initialize too: without a device context or batches the counts stay zero.
  FrameStats RenderContext::GetFrameStats() const
  {
    FrameStats stats;
    if (m_context)
      stats.drawCalls = m_context->GetDrawCallCount();
    for (const auto &layer : m_batches)
      for (const auto &batch : layer)
        if (batch)
          stats.spriteDrawCalls += batch->GetDrawCallCount();
    stats.lightsDrawn = m_lightsDrawn;
    return stats;
  }

  // The size is the whole window's, letterbox bars included. Without a back buffer the outputs are
  // left untouched.
  bool RenderContext::ReadBackBuffer(std::vector<uint8_t> &rgba, int &width, int &height)
  {
    if (!m_swapChain || !m_swapChain->GetBuffer())
      return false;
    width = static_cast<int>(m_swapChain->GetDesc().width);
    height = static_cast<int>(m_swapChain->GetDesc().height);
    return m_context->ReadBack(m_swapChain->GetBuffer(), rgba);
  }
}
