#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gpu/GpuDevice.h"

namespace DirectVantor
{
  class RenderContext;

  // One loaded image, pre-multiplied on the GPU right after loading.
  class Texture
  {
  public:
    explicit Texture(std::string path) : m_path(std::move(path)) {}

    // Loads the stored path, falling back to "content\Default.png"; an empty
    // path (a name refused before it became one) opens nothing. True when
    // the texture can be drawn; false (logged) when neither image loads. The
    // fallback is one image the context shares among every texture whose
    // own file fails, so a thousand missing names cost one image. That the
    // file failed is for the caller to report (IsOwnImage): it knows which
    // file named it and how often to say so.
    bool Load(RenderContext &context);
    bool Reload(RenderContext &context);
    void Release();
    // Whether the requested file itself was loaded (not the fallback).
    bool IsOwnImage() const { return m_ownImage; }

    // Shared: a texture drawing the fallback holds the context's one image.
    std::shared_ptr<Platform::GpuTexture2D> m_texture;
    std::shared_ptr<Platform::GpuRenderTargetView> m_renderTargetView;
    std::shared_ptr<Platform::GpuShaderResourceView> m_shaderResourceView;
    std::string m_path;
    uint32_t m_width = 0;
    uint32_t m_height = 0;

  private:
    friend class RenderContext;
    // Loads one file, without the fallback; false when it cannot be decoded.
    bool LoadFile(RenderContext &context, const std::string &path);
    // Draws `image` in this texture's place (its own file failed).
    void Share(const Texture &image);

    bool m_ownImage = false;
  };
}
