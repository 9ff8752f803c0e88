/*
 * Draws unlit geometry with one small vertex and pixel shader pair and a 96-byte constant buffer.
 * The setters only store values; Apply combines the matrices, uploads them with the colour and the
 * vertex colour switch, and binds everything, so it must run after the last setter and before the
 * draw.
 */
#include "platform/toolkit/BasicEffect.h"

namespace Platform
{
  namespace
  {
    const char s_vertexShader[] = R"(
layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec4 COLOR;
layout(std140) uniform VSConstants0 { mat4 WorldViewProj; vec4 Diffuse; vec4 Options; };
out vec4 vColor;
void main()
{
  vColor = Options.x > 0.5 ? COLOR * Diffuse : Diffuse;
  gl_Position = ToTarget(vec4(POSITION, 1.0) * WorldViewProj);
}
)";

    const char s_pixelShader[] = R"(
in vec4 vColor;
out vec4 Target;
void main() { Target = vColor; }
)";

    Float4x4 Multiply(const Float4x4 &a, const Float4x4 &b)
    {
      Float4x4 r;
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
          float sum = 0.0f;
          for (int k = 0; k < 4; ++k)
            sum += a.m[i][k] * b.m[k][j];
          r.m[i][j] = sum;
        }
      return r;
    }
  }

  BasicEffect::BasicEffect(GpuDevice *device)
  {
    m_vertexShader = device->CreateVertexShader(s_vertexShader, sizeof(s_vertexShader) - 1);
    m_pixelShader = device->CreatePixelShader(s_pixelShader, sizeof(s_pixelShader) - 1);
    // One mat4 of 64 bytes and two vec4 of 16 each, in the order VSConstants0 declares them.
    m_constants = device->CreateBuffer({96, Usage::Dynamic, BindConstantBuffer, true}, nullptr);
  }

  BasicEffect::~BasicEffect() = default;

  void BasicEffect::Apply(GpuDeviceContext *context)
  {
    if (!IsValid())
      return;
    // Row vectors meet the leftmost matrix first, so the product runs world, view, projection.
    const Float4x4 wvp = Multiply(Multiply(m_world, m_view), m_projection);
    if (auto *mapped = static_cast<float *>(context->Map(m_constants.get(), MapKind::WriteDiscard)))
    {
      // Written transposed, because the shader reads each group of four floats as a column: the x
      // translation in m[3][0] lands in mapped[3], the last entry of column 0.
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          mapped[c * 4 + r] = wvp.m[r][c];
      // Pre-multiplied, like every colour drawn.
      mapped[16] = m_diffuse[0] * m_diffuse[3];
      // A colour of (1, 0.5, 0) with alpha 0.5 is uploaded as (0.5, 0.25, 0, 0.5).
      mapped[17] = m_diffuse[1] * m_diffuse[3];
      mapped[18] = m_diffuse[2] * m_diffuse[3];
      mapped[19] = m_diffuse[3];
      mapped[20] = m_vertexColor ? 1.0f : 0.0f;
      mapped[21] = mapped[22] = mapped[23] = 0.0f;
      context->Unmap(m_constants.get());
    }
    context->VSSetShader(m_vertexShader.get());
    context->PSSetShader(m_pixelShader.get());
    GpuBuffer *constants = m_constants.get();
    context->VSSetConstantBuffers(0, 1, &constants);
  }

  // Hands out the GLSL text itself, without its terminating null; the pointer is to static storage
  // and is not the caller's to free.
  void BasicEffect::GetVertexShaderBytecode(const void **code, size_t *size) const
  {
    *code = s_vertexShader;
    *size = sizeof(s_vertexShader) - 1;
  }
}
