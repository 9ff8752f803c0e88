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

    // Loads the stored path, falling back to "content\Default.png". True when
    // the texture can be drawn; false (logged) when neither image loads.
    bool Load(RenderContext &context);
    bool Reload(RenderContext &context);
    void Release();
    // Whether the requested file itself was loaded (not the fallback).
    bool IsOwnImage() const { return m_ownImage; }

    std::unique_ptr<Platform::GpuTexture2D> m_texture;
    std::unique_ptr<Platform::GpuRenderTargetView> m_renderTargetView;
    std::unique_ptr<Platform::GpuShaderResourceView> m_shaderResourceView;
    std::string m_path;
    uint32_t m_width = 0;
    uint32_t m_height = 0;

  private:
    bool m_ownImage = false;
  };
}
