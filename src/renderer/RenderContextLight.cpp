#include <algorithm>
#include <cmath>

#include "renderer/RenderContext.h"

// A lit layer's light: the light target it is multiplied by, drawn from the
// layer's light sprites and point lights, or known without drawing.
namespace DirectVantor
{
  namespace
  {
    // A light sprite whose every sample is white at full strength: with the
    // additive blend it leaves each pixel it covers white, whatever else adds.
    bool LightsWhite(const Platform::SpriteBatch::QueuedSprite &sprite)
    {
      return sprite.texture && sprite.texture->IsOpaqueWhite() && sprite.color.x >= 1.0f && sprite.color.y >= 1.0f &&
             sprite.color.z >= 1.0f && sprite.color.w >= 1.0f;
    }

    template <typename T> void Append(std::vector<uint8_t> &out, const T &value)
    {
      const auto *bytes = reinterpret_cast<const uint8_t *>(&value);
      out.insert(out.end(), bytes, bytes + sizeof(T));
    }
  }

  void RenderContext::DrawPointLights(int layer, const std::vector<Platform::Rect> *clips)
  {
    const std::vector<PointLightRecord> &lights = m_lights[layer];
    if (lights.empty() || !m_pointLight || !m_pointLight->IsValid() || !m_activeGameCamera)
      return;
    // Lights that reach far are summed at every pixel in one quad. One that
    // fades within a small box adds only there, in a quad cut to its box: a
    // software rasteriser then runs its falloff over that box alone. The
    // first quad also sets the target's alpha to one everywhere, so the later
    // ones only add, as their part of the single sum would.
    constexpr float kTargetWidth = 1920.0f, kTargetHeight = 1080.0f;
    constexpr float kLocalArea = 0.25f * kTargetWidth * kTargetHeight;
    m_wideLights.clear();
    m_localLights.clear();
    const size_t considered = std::min(lights.size(), PointLight::kMaxLights);
    for (size_t i = 0; i < considered; ++i)
    {
      const float reach = PointLightReach(lights[i]);
      if (reach == 0.0f)
        continue;
      if (reach < 0.0f || 4.0f * reach * reach > kLocalArea)
      {
        m_wideLights.push_back(lights[i]);
        continue;
      }
      const Platform::Rect box{static_cast<int32_t>(std::floor(lights[i].x - reach)),
                               static_cast<int32_t>(std::floor(lights[i].y - reach)),
                               static_cast<int32_t>(std::ceil(lights[i].x + reach)) + 1,
                               static_cast<int32_t>(std::ceil(lights[i].y + reach)) + 1};
      m_localLights.push_back({lights[i], box});
    }
    const float factorX = kTargetWidth / g_ScreenWidth, factorY = kTargetHeight / g_ScreenHeight;
    m_pointLight->SetVertexConstants(m_context.get(), m_activeGameCamera->GetProjection(),
                                     m_activeGameCamera->GetView(), Matrix4::Scaling(960.0f, 540.0f, 0.0f));
    m_pointLight->SetPixelConstants(m_context.get(), m_wideLights.data(), m_wideLights.size(), factorX,
                                    factorY);
    SetBlendState(1);
    const Platform::Rect whole{0, 0, static_cast<int32_t>(kTargetWidth), static_cast<int32_t>(kTargetHeight)};
    const Platform::Rect *areas = clips ? clips->data() : &whole;
    const size_t areaCount = clips ? clips->size() : 1;
    if (!clips)
      DrawQuadWith(*m_pointLight, false);
    else
    {
      // Every light is summed at each pixel, so the light quad is drawn cut to
      // each rectangle in turn; they do not overlap.
      for (const Platform::Rect &rect : *clips)
      {
        m_context->SetClipRect(&rect);
        DrawQuadWith(*m_pointLight, false);
      }
    }
    for (const LocalLight &local : m_localLights)
    {
      m_pointLight->SetPixelConstants(m_context.get(), &local.light, 1, factorX, factorY);
      for (size_t a = 0; a < areaCount; ++a)
      {
        const Platform::Rect cut{std::max(local.box.left, areas[a].left), std::max(local.box.top, areas[a].top),
                                 std::min(local.box.right, areas[a].right),
                                 std::min(local.box.bottom, areas[a].bottom)};
        if (cut.right <= cut.left || cut.bottom <= cut.top)
          continue;
        m_context->SetClipRect(&cut);
        DrawQuadWith(*m_pointLight, false);
      }
    }
    m_context->SetClipRect(nullptr);
  }

  bool RenderContext::LightMatchesLayer() const
  {
    const RenderTarget *light = GetRenderTarget(m_lightTarget), *layer = GetRenderTarget(m_layerTarget);
    return light && layer && light->texture && layer->texture &&
           light->texture->GetDesc().width == layer->texture->GetDesc().width &&
           light->texture->GetDesc().height == layer->texture->GetDesc().height;
  }

  const Platform::GpuShaderResourceView *RenderContext::DrawLayerLight(uint32_t layer, bool bounded)
  {
    Platform::SpriteBatch &lightSprites = *m_batches[layer][kLightBatch];
    const Handle target = m_layerLightTargets[layer];
    const RenderTarget *lightTarget = GetRenderTarget(target);
    if (!lightTarget || !lightTarget->texture || !lightTarget->renderTargetView)
    {
      lightSprites.Discard();
      return nullptr;
    }
    SetViewport(0.0f, 0.0f, 1920.0f, 1080.0f);
    // One light sprite of white over the whole target makes every pixel of
    // it white (the additive blend saturates, and the point lights only
    // add): the layer is multiplied by one, so a texture of one white texel
    // stands for the target, sampled and stretched alike.
    if (m_whiteView && lightSprites.QueuedSpriteCovers(m_context->RSGetViewport(), LightsWhite))
    {
      lightSprites.Discard();
      return m_whiteView.get();
    }
    // The light is read where the layer is: texel for texel, or stretched
    // and filtered, then with the neighbours each pixel's filter reaches.
    LayerRegion *lightRegion = &m_region;
    if (bounded && !LightMatchesLayer())
    {
      const float sx = static_cast<float>(lightTarget->texture->GetDesc().width) / static_cast<float>(m_viewport.width);
      const float sy =
        static_cast<float>(lightTarget->texture->GetDesc().height) / static_cast<float>(m_viewport.height);
      for (Platform::Rect &b : m_spriteBounds)
        b = {static_cast<int32_t>(std::floor(static_cast<float>(b.left) * sx)) - 2,
             static_cast<int32_t>(std::floor(static_cast<float>(b.top) * sy)) - 2,
             static_cast<int32_t>(std::ceil(static_cast<float>(b.right) * sx)) + 2,
             static_cast<int32_t>(std::ceil(static_cast<float>(b.bottom) * sy)) + 2};
      m_lightRegion.Build(m_spriteBounds, static_cast<int>(lightTarget->texture->GetDesc().width),
                          static_cast<int>(lightTarget->texture->GetDesc().height));
      lightRegion = &m_lightRegion;
    }
    const bool lightCut =
      lightRegion != &m_region ? !lightRegion->IsWhole() && !lightRegion->Empty() : !m_region.IsWhole();
    const std::vector<Platform::Rect> &lightRects = lightRegion->Rects();
    // A light drawn from the same inputs as the one the target holds would
    // give the same pixels: a still scene draws its light once.
    LightInputs(layer, lightCut ? &lightRects : nullptr, lightSprites, m_lightInputs);
    HeldLight &held = m_heldLights[layer];
    if (held.held && m_lightInputs == held.inputs)
    {
      lightSprites.Discard();
      return lightTarget->shaderResourceView.get();
    }
    m_drawingLight = true;
    // Cleared first, so the first light sprites are written, not blended.
    if (lightCut)
    {
      const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      m_context->ClearRenderTargetView(lightTarget->renderTargetView.get(), clear, lightRects.data(),
                                       lightRects.size());
      SetRenderTarget(target);
      lightSprites.EndOntoClear(lightRects.data(), lightRects.size());
      DrawPointLights(static_cast<int>(layer), &lightRects);
    }
    else
    {
      ClearRenderTarget(target, 0.0f, 0.0f, 0.0f, 0.0f);
      SetRenderTarget(target);
      lightSprites.EndOntoClear();
      DrawPointLights(static_cast<int>(layer), nullptr);
    }
    m_drawingLight = false;
    held.inputs.swap(m_lightInputs);
    held.held = true;
    ++m_lightsDrawn;
    return lightTarget->shaderResourceView.get();
  }

  void RenderContext::LightInputs(uint32_t layer, const std::vector<Platform::Rect> *rects,
                                  const Platform::SpriteBatch &lightSprites, std::vector<uint8_t> &out) const
  {
    out.clear();
    Append(out, GetRenderTarget(m_layerLightTargets[layer]));
    Append(out, m_context->RSGetViewport());
    const size_t rectCount = rects ? rects->size() : 0;
    Append(out, rectCount);
    for (size_t i = 0; i < rectCount; ++i)
      Append(out, (*rects)[i]);
    lightSprites.AppendDrawInputs(out);
    const std::vector<PointLightRecord> &lights = m_lights[layer];
    Append(out, lights.size());
    for (const PointLightRecord &light : lights)
      Append(out, light);
    if (!lights.empty() && m_activeGameCamera)
    {
      Append(out, m_activeGameCamera->GetProjection());
      Append(out, m_activeGameCamera->GetView());
      Append(out, g_ScreenWidth);
      Append(out, g_ScreenHeight);
    }
  }

  void RenderContext::ForgetHeldLight()
  {
    for (HeldLight &held : m_heldLights)
      held.held = false;
  }

  void RenderContext::ForgetHeldLight(Handle target)
  {
    for (int layer = 0; layer < kLayers; ++layer)
      if (m_layerLightTargets[layer] == target)
        m_heldLights[layer].held = false;
  }

  void RenderContext::MultiplyByLight(const std::vector<Platform::Rect> *clips, const Platform::GpuShaderResourceView *light)
  {
    // The light target laid over the whole view of the fixed screen camera,
    // multiplying what the bound target holds. The clamping sampler holds
    // the light's edge texels at the picture's edges, as the lit composite
    // and the sprites lit as they are written read them: a wrapping one
    // would blend in the far edge's light there.
    if (!m_genEffect || !m_genEffect->IsValid() || !m_fixedScreenCamera)
      return;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const int32_t zeros[2] = {0, 0};
    const Matrix4 world = Matrix4::Scaling(960.0f, 540.0f, 1.0f) * Matrix4::Translation(960.0f, -540.0f, 0.0f);
    m_genEffect->SetVertexConstants(m_context.get(), m_fixedScreenCamera->GetProjection(),
                                    m_fixedScreenCamera->GetView(), world, zeros, zeros);
    m_genEffect->SetPixelConstants(m_context.get(), white, 1.0f);
    const Platform::GpuSamplerState *sampler = m_states->LinearClamp();
    SetBlendState(3);
    m_context->PSSetSamplers(0, 1, &sampler);
    m_context->PSSetShaderResources(0, 1, &light);
    if (clips)
    {
      for (const Platform::Rect &rect : *clips)
      {
        m_context->SetClipRect(&rect);
        DrawQuadWith(*m_genEffect, true);
      }
      m_context->SetClipRect(nullptr);
    }
    else
      DrawQuadWith(*m_genEffect, true);
    const Platform::GpuShaderResourceView *none = nullptr;
    m_context->PSSetShaderResources(0, 1, &none);
  }

}
