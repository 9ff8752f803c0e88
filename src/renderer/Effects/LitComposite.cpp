/*
 * Multiplies a layer by its light in a single pass, with shaders whose source is held here as
 * text. The constructor builds one vertex shader and three pixel shaders. SetLight stores which of
 * the three fits the light target and Bind reads that choice, so SetLight has to come before Bind.
 */
#include "renderer/Effects/LitComposite.h"

namespace DirectVantor
{
  namespace
  {
    // The textured quad arrives in clip space already.
    const char s_vertexShader[] = R"(
layout(location = 0) in vec3 POSITION;
layout(location = 2) in vec2 TEXCOORD0;
out vec2 vTexcoord;
void main()
{
  vTexcoord = TEXCOORD0;
  gl_Position = ToTarget(vec4(POSITION, 1.0));
}
)";

    // The texel under this pixel: the coordinate runs over the whole target,
    // so it is half a texel from the centre at most and rounds down safely.
    const char s_pixelShader[] = R"(
uniform sampler2D Texture0;
uniform sampler2D Texture1;
in vec2 vTexcoord;
out vec4 Target;
void main()
{
  ivec2 texel = ivec2(vTexcoord * vec2(textureSize(Texture0, 0)));
  vec4 layer = texelFetch(Texture0, texel, 0);
  vec3 light = texelFetch(Texture1, texel, 0).rgb;
  Target = vec4(layer.rgb * light, layer.a * layer.a);
}
)";

    // The layer is still fetched texel for texel; just the light is filtered, placed by the block
    // that Bind writes.
    const char s_stretchedPixelShader[] = R"(
uniform sampler2D Texture0;
uniform sampler2D Texture1;
layout(std140) uniform PSConstants0 { vec4 Picture; };
in vec2 vTexcoord;
out vec4 Target;
void main()
{
  vec4 layer = texelFetch(Texture0, ivec2(vTexcoord * vec2(textureSize(Texture0, 0))), 0);
  vec3 light = StretchedOver(Texture1, Picture).rgb;
  Target = vec4(layer.rgb * light, layer.a * layer.a);
}
)";

    // Does not read Texture1, so the contents of slot 1 do not matter. An alpha of 0.5 comes out
    // as 0.25, as in the other two shaders.
    const char s_unlitPixelShader[] = R"(
uniform sampler2D Texture0;
in vec2 vTexcoord;
out vec4 Target;
void main()
{
  float alpha = texelFetch(Texture0, ivec2(vTexcoord * vec2(textureSize(Texture0, 0))), 0).a;
  Target = vec4(0.0, 0.0, 0.0, alpha * alpha);
}
)";
  }

  LitComposite::LitComposite(Platform::GpuDevice *device)
  {
    // The - 1 leaves out the literal's terminating zero. The text is kept because
    // CreateInputLayout passes it to the device.
    m_vertexCode.assign(s_vertexShader, s_vertexShader + sizeof(s_vertexShader) - 1);
    m_pixelCode.assign(s_pixelShader, s_pixelShader + sizeof(s_pixelShader) - 1);
    m_vertexShader = device->CreateVertexShader(m_vertexCode.data(), m_vertexCode.size());
    m_pixelShader = device->CreatePixelShader(m_pixelCode.data(), m_pixelCode.size());
    m_stretchedShader = device->CreatePixelShader(s_stretchedPixelShader, sizeof(s_stretchedPixelShader) - 1);
    m_unlitShader = device->CreatePixelShader(s_unlitPixelShader, sizeof(s_unlitPixelShader) - 1);
    m_picture = MakeConstants(device, 16);
    // All three pixel shaders are required, as SetLight may pick any of them later.
    m_valid = m_vertexShader && m_pixelShader && m_stretchedShader && m_unlitShader && m_picture &&
              CreateInputLayout(device);
  }

  bool LitComposite::CreateInputLayout(Platform::GpuDevice *device)
  {
    const Platform::InputElementDesc elements[] = {
      {"POSITION", 0, Platform::Format::R32G32B32_Float, 0},
      {"TEXCOORD", 0, Platform::Format::R32G32_Float, 12},
    };
    m_inputLayout = device->CreateInputLayout(elements, 2, m_vertexCode.data(), m_vertexCode.size());
    return m_inputLayout != nullptr;
  }

  void LitComposite::Bind(Platform::GpuDeviceContext *context)
  {
    context->IASetInputLayout(m_inputLayout.get());
    context->VSSetShader(m_vertexShader.get());
    context->VSSetConstantBuffers(0, 0, nullptr);
    // Indexed by the Light value, so the order must follow the enum: SameSize 0, Stretched 1, None
    // 2.
    const Platform::GpuPixelShader *shaders[3] = {m_pixelShader.get(), m_stretchedShader.get(), m_unlitShader.get()};
    context->PSSetShader(shaders[static_cast<int>(m_light)]);
    float picture[4];
    // The values are those at the time of this Bind; a later change reaches the shader with the
    // next one. They are written whichever shader is chosen, though just the stretched one
    // declares the block.
    context->StretchedOverViewport(picture);
    Write(context, m_picture.get(), picture, sizeof(picture));
    Platform::GpuBuffer *constants = m_picture.get();
    context->PSSetConstantBuffers(0, 1, &constants);
  }
}
