/*
 * Packs a layer's lights into one constant block so that a single quad can add them, and estimates
 * how far a light stays visible. SetPixelConstants sorts the list: lights without effect are
 * dropped, those without falloff are summed into ambient, and the rest go to the front of the
 * arrays with their count. The attenuation terms are stored divided by 15000, so PointLightReach
 * and the ambient sum multiply them back before use.
 */
#include "renderer/Effects/PointLight.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace DirectVantor
{
  namespace
  {
    struct LightVertexConstants
    {
      Matrix4 projection;
      Matrix4 view;
      Matrix4 world;
    };
    static_assert(sizeof(LightVertexConstants) == 192, "PointLight vertex constants are 192 bytes");

    // Each array holds 100 lights of 16 bytes, so the arrays start at 0, 1600 and 3200. count and
    // ambient share the last 16 bytes, 4 + 12.
    struct LightPixelConstants
    {
      float attenuation[PointLight::kMaxLights][4];
      float color[PointLight::kMaxLights][4];
      float position[PointLight::kMaxLights][4];
      float screen[4];
      int32_t count;
      float ambient[3];
    };
    static_assert(sizeof(LightPixelConstants) == 4832, "PointLight pixel constants are 4832 bytes");
    static_assert(offsetof(LightPixelConstants, color) == 1600 && offsetof(LightPixelConstants, position) == 3200 &&
                    offsetof(LightPixelConstants, screen) == 4800 && offsetof(LightPixelConstants, count) == 4816 &&
                    offsetof(LightPixelConstants, ambient) == 4820,
                  "PointLight pixel constant layout");
  }

  PointLight::PointLight(Platform::GpuDevice *device)
    : Effect(device, "content/shaders/light_vs.cso", "content/shaders/light_ps.cso")
  {
    m_vertexConstants = MakeConstants(device, sizeof(LightVertexConstants));
    m_pixelConstants = MakeConstants(device, sizeof(LightPixelConstants));
    m_valid = m_valid && m_vertexConstants && m_pixelConstants && CreateInputLayout(device);
  }

  bool PointLight::CreateInputLayout(Platform::GpuDevice *device)
  {
    const Platform::InputElementDesc elements[] = {{"POSITION", 0, Platform::Format::R32G32B32_Float, 0}};
    m_inputLayout = device->CreateInputLayout(elements, 1, m_vertexCode.data(), m_vertexCode.size());
    return m_inputLayout != nullptr;
  }

  void PointLight::Bind(Platform::GpuDeviceContext *context)
  {
    context->IASetInputLayout(m_inputLayout.get());
    context->VSSetShader(m_vertexShader.get());
    Platform::GpuBuffer *vertex = m_vertexConstants.get();
    context->VSSetConstantBuffers(0, 1, &vertex);
    context->PSSetShader(m_pixelShader.get());
    Platform::GpuBuffer *pixel = m_pixelConstants.get();
    context->PSSetConstantBuffers(0, 1, &pixel);
  }

  void PointLight::SetVertexConstants(Platform::GpuDeviceContext *context, const Matrix4 &projection,
                                      const Matrix4 &view, const Matrix4 &world)
  {
    LightVertexConstants constants{projection.Transposed(), view.Transposed(), world.Transposed()};
    Write(context, m_vertexConstants.get(), &constants, sizeof(constants));
  }

  float PointLightReach(const PointLightRecord &light)
  {
    // The shader's own terms: the record holds them divided by 15000.
    const float c = light.constant * 15000.0f, l = light.linear * 15000.0f, q = light.quadratic * 15000.0f;
    const float peak = std::max({light.r, light.g, light.b}) * light.intensity;
    const float values[] = {c, l, q, light.r, light.g, light.b, light.intensity, light.z};
    // This comes before the range tests because NaN compares false with everything and would slip
    // past them.
    for (float value : values)
      if (!std::isfinite(value))
        return -1.0f;
    // The estimate needs a brightness that falls with distance. Negative terms break that, and
    // with l and q both zero the light does not fade at all.
    if (c < 0.0f || l < 0.0f || q < 0.0f || light.intensity < 0.0f ||
        std::min({light.r, light.g, light.b}) < 0.0f || (l == 0.0f && q == 0.0f))
      return -1.0f;
    // peak / (1 + c + l d + q d^2) falls below the threshold where
    // q d^2 + l d + (1 + c - peak / threshold) turns positive.
    const double threshold = 0.25 / 255.0;
    // Full white at intensity 1 gives peak / threshold = 1020, so with c = 0 k is -1019. When k >=
    // 0 the light is at or below the threshold even at distance 0.
    const double k = 1.0 + c - peak / threshold;
    if (k >= 0.0)
      return 0.0f;
    // k is negative here, so the root is real. With l = 0, q = 0.01 and k = -1019, d is
    // sqrt(40.76) / 0.02, about 319. When q is zero, l is above zero after the check above, so -k
    // / l has a proper divisor.
    const double d = q > 0.0f ? (-l + std::sqrt(static_cast<double>(l) * l - 4.0 * q * k)) / (2.0 * q) : -k / l;
    // The distance counts the light's height too; across the target it is less.
    const double across = std::sqrt(std::max(0.0, d * d - static_cast<double>(light.z) * light.z));
    if (!std::isfinite(across) || across > 1.0e6)
      return -1.0f;
    return static_cast<float>(across) + 1.0f;
  }

  void PointLight::SetPixelConstants(Platform::GpuDeviceContext *context, const PointLightRecord *lights,
                                     size_t lightCount, float screenFactorX, float screenFactorY)
  {
    LightPixelConstants constants;
    // ambient is added to in the loop and must start at zero.
    std::memset(&constants, 0, sizeof(constants));
    // The shader sums every light at every pixel of the target. A light that
    // adds nothing is left out, and one without a linear or quadratic term
    // adds the same at every pixel: those are summed here once, so a software
    // rasteriser's per-pixel loop runs only over the lights that fall off.
    const size_t considered = std::min(lightCount, kMaxLights);
    // Trails i when lights are skipped, so the kept ones lie without gaps. It cannot pass
    // considered and so stays within the arrays.
    size_t count = 0;
    for (size_t i = 0; i < considered; ++i)
    {
      const PointLightRecord &light = lights[i];
      if (light.intensity == 0.0f || (light.r == 0.0f && light.g == 0.0f && light.b == 0.0f))
        continue;
      if (light.linear == 0.0f && light.quadratic == 0.0f)
      {
        // The falloff at distance 0: a constant of 1 after scaling halves the light, so r = 0.8 at
        // intensity 1 adds 0.4.
        const float falloff = 1.0f / (1.0f + light.constant * 15000.0f);
        constants.ambient[0] += light.r * light.intensity * falloff;
        constants.ambient[1] += light.g * light.intensity * falloff;
        constants.ambient[2] += light.b * light.intensity * falloff;
        continue;
      }
      const float attenuation[4] = {light.constant, light.linear, light.quadratic, 0.0f};
      const float color[4] = {light.r, light.g, light.b, light.intensity};
      const float position[4] = {light.x, light.y, light.z, 0.0f};
      std::memcpy(constants.attenuation[count], attenuation, sizeof(attenuation));
      std::memcpy(constants.color[count], color, sizeof(color));
      std::memcpy(constants.position[count], position, sizeof(position));
      ++count;
    }
    constants.screen[0] = screenFactorX;
    constants.screen[1] = screenFactorY;
    constants.screen[2] = 0.0f;
    constants.screen[3] = 1.0f;
    constants.count = static_cast<int32_t>(count);
    Write(context, m_pixelConstants.get(), &constants, sizeof(constants));
  }
}
