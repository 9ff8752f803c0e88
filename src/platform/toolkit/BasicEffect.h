/*
 * Holds the matrices, colour and GPU objects of an unlit effect. Setters change members only, and
 * nothing reaches the GPU until Apply, so a change between two draws needs another Apply.
 */
#pragma once

#include <cstddef>
#include <memory>

#include "platform/gpu/GpuDevice.h"

namespace Platform
{
  // Unlit colour effect: world, view and projection in the row-vector
  // convention, a diffuse colour, and optionally the per-vertex colour.
  class BasicEffect
  {
  public:
    explicit BasicEffect(GpuDevice *device);
    ~BasicEffect();
    BasicEffect(const BasicEffect &) = delete;
    BasicEffect &operator=(const BasicEffect &) = delete;

    void SetWorld(const Float4x4 &world) { m_world = world; }
    void SetView(const Float4x4 &view) { m_view = view; }
    void SetProjection(const Float4x4 &projection) { m_projection = projection; }
    // Takes the colour without alpha multiplied in; Apply multiplies it, so colour and alpha can
    // be set in either order.
    void SetDiffuseColor(float r, float g, float b) { m_diffuse[0] = r, m_diffuse[1] = g, m_diffuse[2] = b; }
    void SetAlpha(float alpha) { m_diffuse[3] = alpha; }
    void SetVertexColorEnabled(bool enabled) { m_vertexColor = enabled; }

    // Binds shaders and constants.
    void Apply(GpuDeviceContext *context);
    void GetVertexShaderBytecode(const void **code, size_t *size) const;
    // False when creating a shader or the buffer failed; Apply then returns without binding
    // anything.
    bool IsValid() const { return m_vertexShader && m_pixelShader && m_constants; }

  private:
    std::unique_ptr<GpuVertexShader> m_vertexShader;
    std::unique_ptr<GpuPixelShader> m_pixelShader;
    std::unique_ptr<GpuBuffer> m_constants;
    Float4x4 m_world, m_view, m_projection;
    float m_diffuse[4] = {1, 1, 1, 1};
    bool m_vertexColor = false;
  };
}
