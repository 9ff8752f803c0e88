/*
 * Sets up the pass that multiplies a texture's colours by its alpha, with one vertex constant
 * block and no pixel constants. SetConstants fills the block from the texture's size and has to
 * run before the first draw, since the buffer is created without data and Bind just attaches it.
 */
#include "renderer/Effects/PreMultFilter.h"

namespace DirectVantor
{
  PreMultFilter::PreMultFilter(Platform::GpuDevice *device)
    : Effect(device, "content/shaders/PreMultVS.cso", "content/shaders/PreMult.cso")
  {
    m_vertexConstants = MakeConstants(device, 64);
    m_valid = m_valid && m_vertexConstants && CreateInputLayout(device);
  }

  bool PreMultFilter::CreateInputLayout(Platform::GpuDevice *device)
  {
    const Platform::InputElementDesc elements[] = {
      {"POSITION", 0, Platform::Format::R32G32B32_Float, 0},
      {"TEXCOORD", 0, Platform::Format::R32G32_Float, 12},
    };
    m_inputLayout = device->CreateInputLayout(elements, 2, m_vertexCode.data(), m_vertexCode.size());
    return m_inputLayout != nullptr;
  }

  void PreMultFilter::Bind(Platform::GpuDeviceContext *context)
  {
    context->IASetInputLayout(m_inputLayout.get());
    context->VSSetShader(m_vertexShader.get());
    Platform::GpuBuffer *vertex = m_vertexConstants.get();
    context->VSSetConstantBuffers(0, 1, &vertex);
    context->PSSetShader(m_pixelShader.get());
    context->PSSetConstantBuffers(0, 0, nullptr);
  }

  void PreMultFilter::SetConstants(Platform::GpuDeviceContext *context, float textureWidth, float textureHeight)
  {
    // One matrix, not transposed: rows (w, 0, 0, 0), (0, h, 0, 0), (0, 0, 0, 0), (0, 0, 0, 1).
    const float matrix[16] = {textureWidth, 0, 0, 0, 0, textureHeight, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // Being diagonal, the matrix equals its transpose, so row or column order makes no difference.
    // For a 256 x 128 texture it takes (1, 1, z, 1) to (256, 128, 0, 1).
    Write(context, m_vertexConstants.get(), matrix, sizeof(matrix));
  }
}
