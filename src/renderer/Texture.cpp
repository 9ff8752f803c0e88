#include "renderer/Texture.h"

#include "engine/debug/ContentFile.h"
#include "engine/debug/LogQuote.h"
#include "platform/toolkit/TextureLoader.h"
#include "renderer/Path.h"
#include "renderer/RenderContext.h"

#include <vector>

namespace DirectVantor
{
  void Texture::Release()
  {
    m_renderTargetView.reset();
    m_shaderResourceView.reset();
    m_texture.reset();
  }

  bool Texture::LoadFile(RenderContext &context, const std::string &path, TextureFailure &failure)
  {
    Release();
    failure = TextureFailure();
    Platform::GpuDevice *device = context.GetDevice();
    if (!device)
      return false;
    // Read through the one open that judges it: a folder, a pipe or an
    // oversized file is refused there, and what was judged is what is
    // decoded. Its line comes back to the caller, which knows how often
    // the name has been asked for.
    std::vector<std::uint8_t> bytes;
    const Framework::ContentFileState state =
      path.empty() ? Framework::ContentFileState::Missing
                   : Framework::ReadContentFile(NormalizePath(path), "texture", bytes, Framework::CONTENT_FILE_LIMIT,
                                                &failure.m_reason, &failure.m_identity);
    if (state != Framework::ContentFileState::Readable)
    {
      failure.m_missing = state == Framework::ContentFileState::Missing;
      return false;
    }
    // Pre-multiplied on the CPU as the pixels are decoded: a render pass per
    // texture costs a software rasteriser far more at start-up, and the
    // texture has one level, so the texels are the same either way.
    const uint32_t loaderFlags = Platform::TextureLoaderPremultiplyAlpha;
    std::unique_ptr<Platform::GpuTexture2D> texture;
    std::unique_ptr<Platform::GpuShaderResourceView> view;
    Platform::TextureLoadFailure why;
    if (!Platform::CreateTextureFromMemory(device, bytes.data(), bytes.size(), texture, view,
                                           Platform::BindRenderTarget, loaderFlags, &why))
    {
      failure.m_reason = "The texture file " + Framework::LogText(NormalizePath(path)) + " " + why.m_why;
      failure.m_device = why.m_device;
      return false;
    }
    m_width = texture->GetDesc().width;
    m_height = texture->GetDesc().height;
    m_texture = std::move(texture);
    m_shaderResourceView = std::move(view);
    return true;
  }

  void Texture::Share(const Texture &image)
  {
    m_texture = image.m_texture;
    m_renderTargetView = image.m_renderTargetView;
    m_shaderResourceView = image.m_shaderResourceView;
    m_width = image.m_width;
    m_height = image.m_height;
  }

  bool Texture::Load(RenderContext &context)
  {
    Release();
    m_ownImage = false;
    if (!context.GetDevice())
      return false;
    if (LoadFile(context, m_path, m_failure))
    {
      m_ownImage = true;
      return true;
    }
    const Texture *fallback = context.FallbackImage();
    if (!fallback)
      return false;
    Share(*fallback);
    return true;
  }

  bool Texture::Reload(RenderContext &context) { return Load(context); }
}
