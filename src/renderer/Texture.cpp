#include "renderer/Texture.h"

#include "engine/debug/TraceLog.h"
#include "engine/debug/ContentFile.h"
#include "platform/toolkit/TextureLoader.h"
#include "renderer/Path.h"
#include "renderer/RenderContext.h"

namespace DirectVantor
{
  using Framework::Trace;

  void Texture::Release()
  {
    m_renderTargetView.reset();
    m_shaderResourceView.reset();
    m_texture.reset();
  }

  bool Texture::Load(RenderContext &context)
  {
    Release();
    m_ownImage = false;
    Platform::GpuDevice *device = context.GetDevice();
    if (!device)
      return false;
    // Pre-multiplied on the CPU as the pixels are decoded: a render pass per
    // texture costs a software rasteriser far more at start-up, and the
    // texture has one level, so the texels are the same either way.
    const uint32_t loaderFlags = Platform::TextureLoaderPremultiplyAlpha;
    // A folder or an oversized file is logged here and gets the fallback.
    const bool readable =
        Framework::CheckContentFile(NormalizePath(m_path), "texture") == Framework::ContentFileState::Readable;
    if (readable &&
        Platform::CreateTextureFromFile(device, NormalizePath(m_path).c_str(), m_texture, m_shaderResourceView,
                                        Platform::BindRenderTarget, loaderFlags))
      m_ownImage = true;
    else
    {
      const std::string fallback = context.GetContentPrefix() + "Default.png";
      Trace(Framework::TRACE_WARNING, "Texture %s cannot be loaded; %s is drawn in its place", m_path.c_str(),
            fallback.c_str());
      if (!Platform::CreateTextureFromFile(device, NormalizePath(fallback).c_str(), m_texture, m_shaderResourceView,
                                           Platform::BindRenderTarget, loaderFlags))
      {
        Trace(Framework::TRACE_ERROR, "Texture %s and its fallback %s cannot be loaded", m_path.c_str(),
              fallback.c_str());
        Release();
        return false;
      }
    }
    m_width = m_texture->GetDesc().width;
    m_height = m_texture->GetDesc().height;
    return true;
  }

  bool Texture::Reload(RenderContext &context) { return Load(context); }
}
