#pragma once

#include <memory>

#include "platform/gpu/GpuDevice.h"

namespace DirectVantor
{
  // An off-screen target: colour texture with its views, and optionally its own
  // depth buffer.
  struct RenderTarget
  {
    std::unique_ptr<Platform::GpuRenderTargetView> renderTargetView;
    std::unique_ptr<Platform::GpuShaderResourceView> shaderResourceView;
    std::unique_ptr<Platform::GpuTexture2D> texture;
    std::unique_ptr<Platform::GpuDepthStencilView> depthStencilView;
    std::unique_ptr<Platform::GpuTexture2D> depthTexture;
    bool hasDepth = false;
  };
}
