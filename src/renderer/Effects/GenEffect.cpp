/*
 * Feeds a pair of textured quad shaders their matrices, two integer pairs, a colour and a factor.
 * The constructor makes one buffer per shader stage and the input layout, Bind attaches them with
 * the shaders, and the two setters fill the buffers. Bind uploads nothing itself, so both setters
 * have to run before the first draw.
 */
#include "renderer/Effects/GenEffect.h"

#include <cstring>

namespace DirectVantor
{
  namespace
  {
    struct VertexConstants
    {
      Matrix4 projection;  // each transposed on the way in
      Matrix4 view;
      Matrix4 world;
      int32_t pairA[2];
      int32_t pairB[2];
    };
    // Three matrices of 64 bytes take 192, and the pairs share the last 16 bytes at offsets 192
    // and 200. The struct is copied as raw bytes, so moving a member changes what the shader
    // reads.
    static_assert(sizeof(VertexConstants) == 208, "GenEffect vertex constants are 208 bytes");

    struct PixelConstants
    {
      float color[4];
      float factor;
      float ones[3];
    };
    static_assert(sizeof(PixelConstants) == 32, "GenEffect pixel constants are 32 bytes");
  }

  GenEffect::GenEffect(Platform::GpuDevice *device)
    : Effect(device, "content/shaders/VShader.cso", "content/shaders/PShader.cso")
  {
    m_vertexConstants = MakeConstants(device, sizeof(VertexConstants));
    m_pixelConstants = MakeConstants(device, sizeof(PixelConstants));
    // CreateInputLayout stands last so that && skips it when a shader or buffer is missing; it
    // reads m_vertexCode, which the base constructor fills.
    m_valid = m_valid && m_vertexConstants && m_pixelConstants && CreateInputLayout(device);
  }

  bool GenEffect::CreateInputLayout(Platform::GpuDevice *device)
  {
    const Platform::InputElementDesc elements[] = {
      {"POSITION", 0, Platform::Format::R32G32B32_Float, 0},
      {"TEXCOORD", 0, Platform::Format::R32G32_Float, 12},
    };
    m_inputLayout = device->CreateInputLayout(elements, 2, m_vertexCode.data(), m_vertexCode.size());
    return m_inputLayout != nullptr;
  }

  void GenEffect::Bind(Platform::GpuDeviceContext *context)
  {
    context->IASetInputLayout(m_inputLayout.get());
    context->VSSetShader(m_vertexShader.get());
    Platform::GpuBuffer *vertex = m_vertexConstants.get();
    context->VSSetConstantBuffers(0, 1, &vertex);
    context->PSSetShader(m_pixelShader.get());
    Platform::GpuBuffer *pixel = m_pixelConstants.get();
    context->PSSetConstantBuffers(0, 1, &pixel);
  }

  void GenEffect::SetVertexConstants(Platform::GpuDeviceContext *context, const Matrix4 &projection,
                                     const Matrix4 &view, const Matrix4 &world, const int32_t pairA[2],
                                     const int32_t pairB[2])
  {
    VertexConstants constants;
    constants.projection = projection.Transposed();
    constants.view = view.Transposed();
    constants.world = world.Transposed();
    // The size comes from the struct's array, because the parameter pairA is really a pointer and
    // its sizeof would be a pointer's.
    std::memcpy(constants.pairA, pairA, sizeof(constants.pairA));
    std::memcpy(constants.pairB, pairB, sizeof(constants.pairB));
    Write(context, m_vertexConstants.get(), &constants, sizeof(constants));
  }

  void GenEffect::SetPixelConstants(Platform::GpuDeviceContext *context, const float color[4], float factor)
  {
    PixelConstants constants{{color[0], color[1], color[2], color[3]}, factor, {1.0f, 1.0f, 1.0f}};
    Write(context, m_pixelConstants.get(), &constants, sizeof(constants));
  }
}
