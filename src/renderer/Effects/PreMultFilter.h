#pragma once

#include "renderer/Effects/Effect.h"

namespace DirectVantor
{
  // The pass that leaves a freshly loaded texture pre-multiplied: drawn into the
  // texture itself with blend key 1, it keeps destination colour x alpha.
  class PreMultFilter : public Effect
  {
  public:
    explicit PreMultFilter(Platform::GpuDevice *device);

    void Bind(Platform::GpuDeviceContext *context) override;
    bool CreateInputLayout(Platform::GpuDevice *device) override;
    void SetConstants(Platform::GpuDeviceContext *context, float textureWidth, float textureHeight);

  private:
    std::unique_ptr<Platform::GpuBuffer> m_vertexConstants;  // 64 bytes
  };
}
