#pragma once

#include "renderer/Effects/Effect.h"
#include "renderer/Matrix4.h"

namespace DirectVantor
{
  // Draws the bound texture over the textured quad: how layer and light targets
  // are laid over other targets.
  class GenEffect : public Effect
  {
  public:
    explicit GenEffect(Platform::GpuDevice *device);

    void Bind(Platform::GpuDeviceContext *context) override;
    bool CreateInputLayout(Platform::GpuDevice *device) override;

    void SetVertexConstants(Platform::GpuDeviceContext *context, const Matrix4 &projection, const Matrix4 &view,
                            const Matrix4 &world, const int32_t pairA[2], const int32_t pairB[2]);
    void SetPixelConstants(Platform::GpuDeviceContext *context, const float color[4], float factor);

  private:
    std::unique_ptr<Platform::GpuBuffer> m_vertexConstants;  // 208 bytes
    std::unique_ptr<Platform::GpuBuffer> m_pixelConstants;   // 32 bytes
  };
}
