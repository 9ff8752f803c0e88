#pragma once

#include <vector>

#include "renderer/Effects/Effect.h"
#include "renderer/Matrix4.h"

namespace DirectVantor
{
  // One light of a layer, already in light-target pixels and shader units.
  struct PointLightRecord
  {
    float x, y, z;
    float r, g, b, intensity;
    float constant, linear, quadratic;
  };

  // How far from its position, in light-target pixels, a light still adds a
  // visible amount (a quarter of an 8-bit step in any channel): 0 when it adds
  // nothing visible anywhere, negative when it reaches every pixel (no
  // falloff, or terms the estimate cannot bound).
  float PointLightReach(const PointLightRecord &light);

  // Adds all point lights of a layer into the light target in one quad.
  class PointLight : public Effect
  {
  public:
    static constexpr size_t kMaxLights = 100;

    explicit PointLight(Platform::GpuDevice *device);

    void Bind(Platform::GpuDeviceContext *context) override;
    bool CreateInputLayout(Platform::GpuDevice *device) override;

    void SetVertexConstants(Platform::GpuDeviceContext *context, const Matrix4 &projection, const Matrix4 &view,
                            const Matrix4 &world);
    // At most kMaxLights of the list are passed; the rest have no effect.
    void SetPixelConstants(Platform::GpuDeviceContext *context, const PointLightRecord *lights, size_t count,
                           float screenFactorX, float screenFactorY);

  private:
    std::unique_ptr<Platform::GpuBuffer> m_vertexConstants;  // 192 bytes
    std::unique_ptr<Platform::GpuBuffer> m_pixelConstants;   // 4832 bytes
  };
}
