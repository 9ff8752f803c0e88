#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/GpuDevice.h"

namespace DirectVantor
{
  // A vertex and pixel shader pair read from the content folder, with its input
  // layout and constant buffers.
  class Effect
  {
  public:
    Effect(Platform::GpuDevice *device, const char *vertexShaderFile, const char *pixelShaderFile);
    virtual ~Effect();
    Effect(const Effect &) = delete;
    Effect &operator=(const Effect &) = delete;

    virtual void Bind(Platform::GpuDeviceContext *context) = 0;
    virtual bool CreateInputLayout(Platform::GpuDevice *device) = 0;

    // Both shaders, the input layout and the constant buffers were made.
    bool IsValid() const { return m_valid; }

  protected:
    Effect() = default;  // for an effect whose shaders are built in
    static std::unique_ptr<Platform::GpuBuffer> MakeConstants(Platform::GpuDevice *device, uint32_t bytes);
    static void Write(Platform::GpuDeviceContext *context, Platform::GpuBuffer *buffer, const void *data,
                      size_t bytes);

    std::unique_ptr<Platform::GpuInputLayout> m_inputLayout;
    std::unique_ptr<Platform::GpuVertexShader> m_vertexShader;
    std::unique_ptr<Platform::GpuPixelShader> m_pixelShader;
    std::vector<uint8_t> m_vertexCode;
    std::vector<uint8_t> m_pixelCode;
    bool m_valid = false;
  };
}
