#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/debug/TraceLog.h"
#include "renderer/RenderContext.h"
#include "renderer/Utf8.h"

namespace DirectVantor
{
  using Framework::Trace;
  using Framework::TRACE_ERROR;
  using Framework::Vec2;
  using Framework::Vec3;

  namespace
  {
    // Keys of the once-only reports, so a bad id drawn every frame logs once.
    uint64_t ReportKey(uint32_t what, uint64_t value) { return (static_cast<uint64_t>(what) << 56) ^ value; }
  }

  void RenderContext::ReportOnce(uint64_t key, const char *format, ...) const
  {
    if (!m_reported.insert(key).second)
      return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    Trace(TRACE_ERROR, "%s", line);
  }

  Platform::SpriteBatch *RenderContext::Batch(int kind, int layer) const
  {
    if (layer < 0 || layer >= kLayers || static_cast<uint32_t>(layer) >= m_layerCount)
    {
      ReportOnce(ReportKey(1, static_cast<uint32_t>(layer)), "Renderer: layer %d is not drawn in this pass", layer);
      return nullptr;
    }
    Platform::SpriteBatch *batch = m_batches[layer][kind].get();
    if (!batch || !batch->InBeginEndPair())
    {
      ReportOnce(ReportKey(2, static_cast<uint64_t>(kind) * 8 + static_cast<uint64_t>(layer)),
                 "Renderer: drawing outside a pass (layer %d) is dropped", layer);
      return nullptr;
    }
    return batch;
  }

  bool RenderContext::ValidTexture(Handle texture, const char *use) const
  {
    if (texture.type != OT_TEXTURE || texture.value >= m_textures.size() || !m_textures[texture.value])
    {
      ReportOnce(ReportKey(3, texture.value ^ (static_cast<uint64_t>(static_cast<uint32_t>(texture.type)) << 40)),
                 "Renderer: %s with texture id %llu (kind %d), which is not a loaded texture; nothing drawn", use,
                 static_cast<unsigned long long>(texture.value), static_cast<int>(texture.type));
      return false;
    }
    return m_textures[texture.value]->m_shaderResourceView != nullptr;
  }

  void RenderContext::SetPosition(float x, float y, float z)
  {
    m_posX = x;
    m_posY = y;
    m_posZ = z;
  }

  void RenderContext::SetObjectScale(float w, float h)
  {
    m_scaleW = w;
    m_scaleH = h;
  }

  void RenderContext::SetRotation(float angle) { m_rotation = angle; }

  void RenderContext::SetObjectOrigin(float x, float y)
  {
    m_originX = x;
    m_originY = y;
  }

  void RenderContext::SetUV(float u0, float v0, float u1, float v1)
  {
    m_u0 = u0;
    m_v0 = v0;
    m_u1 = u1;
    m_v1 = v1;
  }

  void RenderContext::SetColor(float r, float g, float b, float a)
  {
    m_color[0] = r * a;
    m_color[1] = g * a;
    m_color[2] = b * a;
    m_color[3] = a;
  }

  void RenderContext::SetAlpha(float a)
  {
    if (m_color[3] > 0.0f)
    {
      const float old = m_color[3];
      for (float &c : m_color)
        c /= old;
    }
    for (float &c : m_color)
      c *= a;
    m_color[3] = a;
  }

  void RenderContext::SetSpriteFlip(bool flipX, bool flipY)
  {
    unsigned effects = (flipX ? 1u : 0u) | (flipY ? 2u : 0u);
    m_spriteEffects = static_cast<Platform::SpriteEffects>(effects);
  }

  void RenderContext::StartBatches(uint32_t layerCount, bool noLight)
  {
    if (layerCount > static_cast<uint32_t>(kLayers))
    {
      Trace(TRACE_ERROR, "Renderer: %u layers asked for, %d drawn", layerCount, kLayers);
      layerCount = kLayers;
    }
    m_layerCount = layerCount;
    m_currentLayer = 0;
    m_noLight = noLight;
    if (!m_states || !m_drawCamera)
      return;
    const Platform::Float4x4 transform = m_drawCamera->GetViewProjection().ToGpu();
    const Platform::GpuBlendState *blends[3] = {m_states->AlphaBlend(), m_states->Additive(), GetBlendState(2)};
    for (uint32_t layer = 0; layer < layerCount; ++layer)
      for (int kind = 0; kind < 3; ++kind)
      {
        if (kind != kAlphaBatch && noLight)
          continue;
        m_batches[layer][kind]->Begin(Platform::SpriteSortMode::BackToFront, blends[kind], m_states->LinearWrap(),
                                      m_states->DepthNone(), m_states->CullCounterClockwise(), nullptr, transform);
      }
  }

  void RenderContext::DrawSprite(Handle texture)
  {
    if (!ValidTexture(texture, "DrawSprite"))
      return;
    const Texture &record = *m_textures[texture.value];
    const float tw = static_cast<float>(record.m_width), th = static_cast<float>(record.m_height);
    if (!m_world)
    {
      // Screen states give the top-left corner and the size in pixels; the
      // converted values replace the stored ones.
      m_posX = m_posX + m_scaleW * 0.5f;
      m_posY = -m_posY - m_scaleH * 0.5f;
      m_scaleW = m_scaleW / tw;
      m_scaleH = m_scaleH / th;
    }
    Platform::Rect source;
    source.left = static_cast<int32_t>(m_u0 * tw);
    source.top = static_cast<int32_t>(m_v0 * th);
    source.right = static_cast<int32_t>(m_u1 * tw);
    source.bottom = static_cast<int32_t>(m_v1 * th);
    const Platform::Float2 origin{static_cast<float>(source.right - source.left) * 0.5f - m_originX / m_scaleW,
                                  static_cast<float>(source.bottom - source.top) * 0.5f + m_originY / m_scaleH};
    Platform::SpriteBatch *batch = Batch(kAlphaBatch, m_currentLayer);
    if (!batch)
      return;
    batch->Draw(record.m_shaderResourceView.get(), {m_posX, m_posY}, &source,
                {m_color[0], m_color[1], m_color[2], m_color[3]}, m_rotation, origin, {m_scaleW, -m_scaleH},
                m_spriteEffects, m_posZ);
  }

  void RenderContext::DrawLightSprite(Handle texture, bool emissive)
  {
    if (!ValidTexture(texture, "DrawLightSprite"))
      return;
    const Texture &record = *m_textures[texture.value];
    const float tw = static_cast<float>(record.m_width), th = static_cast<float>(record.m_height);
    if (!m_world)
    {
      m_posX = m_posX + m_scaleW * 0.5f;
      m_posY = -m_posY - m_scaleH * 0.5f;
      m_scaleW = m_scaleW / tw;
      m_scaleH = m_scaleH / th;
    }
    Platform::Rect source;
    source.left = static_cast<int32_t>(m_u0 * tw);
    source.top = static_cast<int32_t>(m_v0 * th);
    source.right = static_cast<int32_t>(m_u1 * tw);
    source.bottom = static_cast<int32_t>(m_v1 * th);
    if (m_noLight)
      return;
    const Platform::Float2 origin{static_cast<float>(source.right - source.left) * 0.5f,
                                  static_cast<float>(source.bottom - source.top) * 0.5f};
    Platform::SpriteBatch *batch = Batch(emissive ? kEmissiveBatch : kLightBatch, m_currentLayer);
    if (!batch)
      return;
    batch->Draw(record.m_shaderResourceView.get(), {m_posX, m_posY}, &source,
                {m_color[0], m_color[1], m_color[2], m_color[3]}, m_rotation, origin, {m_scaleW, -m_scaleH},
                m_spriteEffects, m_posZ);
  }

  const Platform::SpriteFont *RenderContext::GetFont(int index) const
  {
    if (index < 0 || static_cast<size_t>(index) >= m_fonts.size())
      return nullptr;
    return m_fonts[static_cast<size_t>(index)].get();
  }

  void RenderContext::DrawString(const std::string &text, int font, Vec2 scale)
  {
    const float y = m_world ? m_posY : -m_posY;
    const Platform::Float4 color{m_color[0], m_color[1], m_color[2], m_color[3]};
    const Platform::SpriteFont *chosen = GetFont(font);
    std::u32string wide;
    Platform::Float2 drawScale{scale.x, -scale.y};
    float depth = m_posZ - 5.0f;  // text lies in front of sprites at the same z
    if (chosen)
      wide = DecodeUtf8(text);
    else
    {
      if (m_fonts.empty())
      {
        if (!m_fontListReported)
          Trace(TRACE_ERROR, "Renderer: no font is loaded; text is not drawn");
        m_fontListReported = true;
        return;
      }
      ReportOnce(ReportKey(4, static_cast<uint32_t>(font)), "Renderer: font id %d is not loaded; drawing \"Invalid "
                                                            "Font\"", font);
      chosen = m_fonts[0].get();
      wide = U"Invalid Font";
      drawScale = {1.0f, -1.0f};
      depth = m_posZ;
    }
    if (!chosen)
      return;
    Platform::SpriteBatch *batch = Batch(kAlphaBatch, m_currentLayer);
    if (!batch)
      return;
    chosen->DrawString(batch, wide, {m_posX, y}, color, m_rotation, {0.0f, 0.0f}, drawScale,
                       Platform::SpriteEffects_None, depth);
  }

  Vec2 RenderContext::MeasureString(const std::string &text, float scaleX, float scaleY, int font)
  {
    const Platform::SpriteFont *chosen = GetFont(font);
    if (!chosen)
    {
      ReportOnce(ReportKey(4, static_cast<uint32_t>(font)), "Renderer: font id %d is not loaded; measured as (0, 0)",
                 font);
      return Vec2(0.0f, 0.0f);
    }
    const Platform::Float2 size = chosen->MeasureString(DecodeUtf8(text));
    return Vec2(size.x * scaleX, size.y * scaleY);
  }

  void RenderContext::DrawLine(float x1, float y1, float z1, float x2, float y2, float z2)
  {
    const float sign = m_world ? 1.0f : -1.0f;
    const float *c = m_color;
    m_lineQueue.push_back({{x1, y1 * sign, z1}, {c[0], c[1], c[2], c[3]}});
    m_lineQueue.push_back({{x2, y2 * sign, z2}, {c[0], c[1], c[2], c[3]}});
  }

  void RenderContext::DrawTriangle(const Vec3 &p1, const Vec3 &p2, const Vec3 &p3)
  {
    const float sign = m_world ? 1.0f : -1.0f;
    const float *c = m_color;
    for (const Vec3 *p : {&p1, &p2, &p3})
      m_triangleQueue.push_back({{p->x, p->y * sign, p->z}, {c[0], c[1], c[2], c[3]}});
  }

  void RenderContext::DrawQuad(const Vec3 &p1, const Vec3 &p2, const Vec3 &p3, const Vec3 &p4)
  {
    const float sign = m_world ? 1.0f : -1.0f;
    const float *c = m_color;
    for (const Vec3 *p : {&p1, &p2, &p3, &p4})
      m_quadQueue.push_back({{p->x, p->y * sign, p->z}, {c[0], c[1], c[2], c[3]}});
  }

  void RenderContext::FlushDebugQueues()
  {
    if (m_lineQueue.empty() && m_triangleQueue.empty() && m_quadQueue.empty())
      return;
    if (!m_basicEffect || !m_basicLayout || !m_primitiveBatch || !m_windowScreenCamera)
    {
      m_lineQueue.clear();
      m_triangleQueue.clear();
      m_quadQueue.clear();
      return;
    }
    // Over everything, on the picture, in the states the end of pass leaves.
    SetBackBufferTarget();
    SetViewport(m_viewport.offsetX, m_viewport.offsetY, static_cast<float>(m_viewport.width),
                static_cast<float>(m_viewport.height));
    SetBlendState(0);
    m_context->OMSetDepthStencilState(m_states->DepthNone(), 0);
    m_context->RSSetState(m_states->CullCounterClockwise());

    m_basicEffect->SetWorld(Platform::Float4x4());
    m_basicEffect->SetView(Platform::Float4x4());
    m_basicEffect->SetProjection(m_windowScreenCamera->GetProjection().ToGpu());
    m_basicEffect->Apply(m_context.get());
    m_context->IASetInputLayout(m_basicLayout.get());
    m_primitiveBatch->Begin();
    // Newest record first, as the queues are emptied from their back.
    for (size_t i = m_lineQueue.size(); i >= 2; i -= 2)
      m_primitiveBatch->Draw(Platform::PrimitiveTopology::LineList, &m_lineQueue[i - 2], 2);
    for (size_t i = m_triangleQueue.size(); i >= 3; i -= 3)
      m_primitiveBatch->Draw(Platform::PrimitiveTopology::TriangleList, &m_triangleQueue[i - 3], 3);
    const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    for (size_t i = m_quadQueue.size(); i >= 4; i -= 4)
      m_primitiveBatch->DrawIndexed(Platform::PrimitiveTopology::TriangleList, quadIndices, 6, &m_quadQueue[i - 4], 4);
    m_primitiveBatch->End();
    m_lineQueue.clear();
    m_triangleQueue.clear();
    m_quadQueue.clear();
  }

  void RenderContext::AddPointLight(float x, float y, float z, float r, float g, float b, float intensity,
                                    float constant, float linear, float quadratic)
  {
    if (m_currentLayer < 0 || m_currentLayer >= kLayers)
    {
      ReportOnce(ReportKey(5, static_cast<uint32_t>(m_currentLayer)), "Renderer: point light on layer %d dropped",
                 m_currentLayer);
      return;
    }
    // World units to pixels of the 1920x1080 light target, origin in its centre, y down.
    m_lights[m_currentLayer].push_back({x + 960.0f, 540.0f - y, z, r / 255.0f, g / 255.0f, b / 255.0f,
                                        intensity * 20.0f, constant / 15000.0f, linear / 15000.0f,
                                        quadratic / 15000.0f});
  }

  const std::vector<PointLightRecord> &RenderContext::GetLights(int layer) const
  {
    static const std::vector<PointLightRecord> s_none;
    return layer >= 0 && layer < kLayers ? m_lights[layer] : s_none;
  }

  void RenderContext::DrawQuadWith(Effect &effect, bool textured)
  {
    m_context->IASetVertexBuffers(textured ? m_texturedQuadVertices.get() : m_lightQuadVertices.get(),
                                  textured ? 20u : 12u, 0);
    m_context->IASetIndexBuffer(m_quadIndices.get(), Platform::Format::R32_UInt, 0);
    m_context->IASetPrimitiveTopology(Platform::PrimitiveTopology::TriangleList);
    effect.Bind(m_context.get());
    m_context->OMSetDepthStencilState(m_states->DepthNone(), 0);
    m_context->RSSetState(m_states->CullNone());
    m_context->DrawIndexed(6, 0, 0);
  }

  bool RenderContext::BuildRegion(Platform::SpriteBatch &sprites, bool bounded)
  {
    SetViewport(0.0f, 0.0f, static_cast<float>(m_viewport.width), static_cast<float>(m_viewport.height));
    bounded = bounded && sprites.QueuedPixelBounds(m_spriteBounds);
    if (bounded)
      m_region.Build(m_spriteBounds, m_viewport.width, m_viewport.height);
    else
      m_region.Whole(m_viewport.width, m_viewport.height);
    return bounded;
  }

  const std::vector<Platform::Rect> &RenderContext::RegionOnPicture()
  {
    // Where the draws land, not where the letterbox margin is: a margin of
    // half a pixel puts the picture on whole pixels, and a region moved by
    // the margin cut short would miss its last row.
    const Platform::Rect picture = m_context->RSGetViewportPixels();
    return m_region.Moved(picture.left, picture.top);
  }

  void RenderContext::LayOntoBlankPicture(uint32_t layer)
  {
    // The first layer laid on the clear's opaque black. Composed through the
    // layer target it would come out as its sprites drawn on that black, times
    // the light, under its emissive sprites, alpha one: so they are drawn on
    // the picture itself and multiplied there, every step on one target.
    auto &batches = m_batches[layer];
    const bool lit = batches[kLightBatch]->GetQueuedCount() > 0 || !m_lights[layer].empty();
    bool shows = lit && batches[kAlphaBatch]->GetQueuedCount() > 0;
    bool bounded = false;
    const Platform::GpuShaderResourceView *light = nullptr;
    if (shows)
    {
      bounded = BuildRegion(*batches[kAlphaBatch], true);
      shows = !m_region.Empty();
    }
    if (!shows)
    {
      // Times black, or wholly outside the picture, the sprites leave the
      // black as it was.
      batches[kAlphaBatch]->Discard();
      batches[kLightBatch]->Discard();
    }
    else
      light = DrawLayerLight(layer, bounded);
    SetBackBufferTarget();
    SetViewport(m_viewport.offsetX, m_viewport.offsetY, static_cast<float>(m_viewport.width),
                static_cast<float>(m_viewport.height));
    if (shows && light == m_whiteView.get())
    {
      // Times one, the opaque picture keeps every byte the sprites leave.
      batches[kAlphaBatch]->EndOntoClear(nullptr, 0, true);
    }
    else if (shows)
    {
      // Outside the sprites' region the picture is black, which any light
      // leaves black.
      if (!batches[kAlphaBatch]->EndOntoBlackLitBy(light, m_sampler.get()))
        MultiplyByLight(m_region.IsWhole() ? nullptr : &RegionOnPicture(), light);
    }
    batches[kEmissiveBatch]->End();
    m_lights[layer].clear();
  }

  void RenderContext::RecordLayers()
  {
    for (uint32_t i = 0; i < m_layerCount; ++i)
    {
      RecordedLayer layer;
      layer.lit = !m_noLight;
      std::vector<Platform::SpriteBatch::QueuedSprite> *into[3] = {&layer.sprites, &layer.lightSprites,
                                                                   &layer.emissiveSprites};
      for (int kind = 0; kind < 3; ++kind)
        if (m_batches[i][kind]->InBeginEndPair())
          m_batches[i][kind]->QueuedSprites(*into[kind]);
      layer.lights = m_lights[i];
      m_recording->push_back(std::move(layer));
    }
  }

  void RenderContext::EndPass()
  {
    if (!m_context || !m_genEffect)
      return;
    const RenderTarget *layerTarget = GetRenderTarget(m_layerTarget);
    const RenderTarget *lightTarget = GetRenderTarget(m_lightTarget);
    const bool compose = m_genEffect->IsValid() && layerTarget && lightTarget && layerTarget->shaderResourceView &&
                         lightTarget->shaderResourceView;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const int32_t zeros[2] = {0, 0};
    const Platform::GpuSamplerState *sampler = m_sampler.get();
    if (m_recording)
      RecordLayers();

    for (uint32_t i = 0; i < m_layerCount; ++i)
    {
      auto &batches = m_batches[i];
      // A layer shows its sprites times its light, plus its emissive sprites:
      // with neither kind of sprite it shows nothing, whatever its lights.
      // Its full-screen clears, light, multiply and overlay passes would cost
      // milliseconds each under a software rasteriser for an unchanged picture.
      // Its light sprites are dropped, not flushed: flushed, they would land
      // on whatever target is bound, the picture itself.
      if (batches[kAlphaBatch]->GetQueuedCount() == 0 && batches[kEmissiveBatch]->GetQueuedCount() == 0)
      {
        for (auto &batch : batches)
          if (batch->InBeginEndPair())
            batch->Discard();
        m_lights[i].clear();
        continue;
      }
      if (m_noLight)
      {
        // Unlit, the layer target would only be laid over the picture with
        // the same pre-multiplied blend its sprites use: drawing them onto the
        // picture directly shows the same and saves a full-screen clear and a
        // full-screen composite per layer.
        SetBackBufferTarget();
        SetViewport(m_viewport.offsetX, m_viewport.offsetY, static_cast<float>(m_viewport.width),
                    static_cast<float>(m_viewport.height));
        batches[kAlphaBatch]->End();
        m_lights[i].clear();
        continue;
      }
      // Without light sprites or point lights the layer is multiplied by
      // black: it only darkens the picture under it by its coverage, so its
      // light target need not be cleared nor drawn.
      //
      // While nothing has been drawn on the picture, it is the clear's opaque
      // black, and the layer is drawn on it directly.
      const bool pictureBlank = m_pictureBlank && m_context->GetDrawCallCount() == 0;
      if (compose && pictureBlank)
      {
        LayOntoBlankPicture(i);
        continue;
      }
      const bool composeInOne = compose && m_litComposite && m_litComposite->IsValid() &&
                                batches[kEmissiveBatch]->GetQueuedCount() == 0;
      const bool lightless = composeInOne && batches[kLightBatch]->GetQueuedCount() == 0 && m_lights[i].empty();
      // Laid on in one pass, the layer's clears, light and composite need only
      // cover where its sprites can draw: elsewhere its target stays clear.
      const float layerWidth = static_cast<float>(m_viewport.width);
      const float layerHeight = static_cast<float>(m_viewport.height);
      const bool bounded = BuildRegion(*batches[kAlphaBatch], composeInOne);
      if (m_region.Empty())
      {
        // Every sprite lies outside the picture.
        for (auto &batch : batches)
          if (batch->InBeginEndPair())
            batch->Discard();
        m_lights[i].clear();
        continue;
      }
      const bool cut = !m_region.IsWhole();
      const std::vector<Platform::Rect> &rects = m_region.Rects();
      const Platform::GpuShaderResourceView *light = nullptr;
      if (lightless)
      {
        SetViewport(0.0f, 0.0f, 1920.0f, 1080.0f);
        batches[kLightBatch]->End();
      }
      else
        light = DrawLayerLight(i, bounded);

      SetViewport(0.0f, 0.0f, layerWidth, layerHeight);
      if (cut)
      {
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        m_context->ClearRenderTargetView(layerTarget->renderTargetView.get(), clear, rects.data(), rects.size());
      }
      else
        ClearRenderTarget(m_layerTarget, 0.0f, 0.0f, 0.0f, 0.0f);
      SetRenderTarget(m_layerTarget);
      batches[kAlphaBatch]->EndOntoClear();

      if (composeInOne)
      {
        // No emissive sprites go between the multiply and the composite, so
        // both are one pass: the layer times its light, over the picture.
        batches[kEmissiveBatch]->End();
        SetBackBufferTarget();
        SetViewport(m_viewport.offsetX, m_viewport.offsetY, layerWidth, layerHeight);
        const Platform::GpuSamplerState *samplers[2] = {sampler, sampler};
        m_context->PSSetSamplers(0, 2, samplers);
        SetBlendState(0);
        const Platform::GpuShaderResourceView *inputs[2] = {layerTarget->shaderResourceView.get(), light};
        m_context->PSSetShaderResources(0, 2, inputs);
        // A white texel for a light is read stretched: the same one everywhere.
        const bool lightIsTarget = light != m_whiteView.get();
        m_litComposite->SetLight(lightless                             ? LitComposite::Light::None
                                 : lightIsTarget && LightMatchesLayer() ? LitComposite::Light::SameSize
                                                                        : LitComposite::Light::Stretched);
        if (cut)
        {
          for (const Platform::Rect &rect : RegionOnPicture())
          {
            m_context->SetClipRect(&rect);
            DrawQuadWith(*m_litComposite, true);
          }
          m_context->SetClipRect(nullptr);
        }
        else
          DrawQuadWith(*m_litComposite, true);
        const Platform::GpuShaderResourceView *none[2] = {nullptr, nullptr};
        m_context->PSSetShaderResources(0, 2, none);
      }
      else if (compose)
      {
        // The layer times the light, then its emissive sprites over that.
        MultiplyByLight(nullptr, light);
        batches[kEmissiveBatch]->End();

        // Lay the layer over the back buffer, inside the letterboxed picture.
        SetBackBufferTarget();
        SetViewport(m_viewport.offsetX, m_viewport.offsetY, static_cast<float>(m_viewport.width),
                    static_cast<float>(m_viewport.height));
        m_context->PSSetSamplers(0, 1, &sampler);
        m_genEffect->SetVertexConstants(m_context.get(), Matrix4::Identity(), Matrix4::Identity(),
                                        Matrix4::Identity(), zeros, zeros);
        m_genEffect->SetPixelConstants(m_context.get(), white, 1.0f);
        SetBlendState(0);
        const Platform::GpuShaderResourceView *layer = layerTarget->shaderResourceView.get();
        m_context->PSSetShaderResources(0, 1, &layer);
        DrawQuadWith(*m_genEffect, true);
        const Platform::GpuShaderResourceView *none = nullptr;
        m_context->PSSetShaderResources(0, 1, &none);
      }
      else if (!m_noLight)
        batches[kEmissiveBatch]->End();
      m_lights[i].clear();
    }
    SetBackBufferTarget();
    SetViewport(m_viewport.offsetX, m_viewport.offsetY, static_cast<float>(m_viewport.width),
                static_cast<float>(m_viewport.height));
  }
}
